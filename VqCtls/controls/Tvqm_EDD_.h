#pragma once

#include "TVqm.h"

namespace vq {

class NullableDateEdit;
class NullableTimeEdit;

// Date field with an optional time part: a nullable date editor (German input, calendar
// button) and, VqmFieldWidth2 pixels wide at its right, a nullable time editor (width 0 hides
// it). The value is the 14-digit stamp "yyyymmddhhnnss"; a stamp that is empty or not above
// "18991230000000" counts as empty, so an empty date with a time gives a time-only stamp. Two
// empty stamps are not modified, otherwise modified means the stamps differ. SQL value: the
// date literal, "NULL" for an empty stamp. A mandatory field needs a value of at least 0.001.
class Tvqm_EDD_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_EDD_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void EditorChange(QObject* Sender) override;
    void EditorClick(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override;
    void SetVqmText(const QString& Value) override;
    bool GetVqmIsPlausiZwang() const override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    void Loaded() override;

    virtual TDateTime GetVqmValue() const;
    virtual TDateTime GetVqmValueOrg() const;
    virtual void SetVqmValue(TDateTime d);
    virtual void SetVqmValueOrg(TDateTime d);
    virtual void SetVqmFieldWidth2(int v);
    virtual int GetVqmFieldWidth2() const { return m_VqmFieldWidth2; }
    TDateTime VqmValue() const { return GetVqmValue(); }
    TDateTime VqmValueOrg() const { return GetVqmValueOrg(); }
    int VqmFieldWidth2() const { return GetVqmFieldWidth2(); }

    NullableDateEdit* DateEditor() const;
    NullableTimeEdit* TimeEditor() const;
    // True for "" and any stamp not above "18991230000000".
    static bool IsEmptyStamp(const std::string& s);

protected:
    // Recomputes the current stamp from the editors (the first time also the original).
    std::string currentStamp() const;
    mutable std::string m_sValueOrg;
    mutable std::string m_sValue;
    mutable bool m_bFirstTime = true;
    int m_VqmFieldWidth2 = 80;
};

}  // namespace vq
