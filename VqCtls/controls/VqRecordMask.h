#pragma once

class QWidget;

namespace vq {

class TVQRecord;

// Moving a table record's values into and out of the controls of a form (mask) or of a frame
// inside one, bound by the controls' names alone (see VqmNameBinding.h): a control named
// "vqm_<code>_<column>" is bound to the record's column of that name. Controls are visited in
// the form's component order; the mask variants trim the control name first, the frame variants
// take it as it is. Controls bound to no column are left alone.

// Writes each bound control from the record.
void PushIntoMask(const TVQRecord& rec, QWidget* form);
void PushIntoFrame(const TVQRecord& rec, QWidget* frame);
// Reads each bound control into the record.
void PullFromMask(TVQRecord& rec, QWidget* form);
void PullFromFrame(TVQRecord& rec, QWidget* frame);
// True when a bound control differs from the record (all columns, or only column Index).
bool ChangeInMask(const TVQRecord& rec, QWidget* form);
bool ChangeInFrame(const TVQRecord& rec, QWidget* frame);
bool ChangeInMaskField(const TVQRecord& rec, QWidget* form, int Index);
bool ChangeInFrameField(const TVQRecord& rec, QWidget* frame, int Index);

}  // namespace vq
