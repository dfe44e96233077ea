#include "report_preparer.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <memory>
#include <set>

#include "mem_table.h"
#include "page_painter.h"

namespace report {

namespace {

using vq::Variant;

struct CObject {
    const ReportObject* src = nullptr;
    TextExpression text;
    Expression visible, boldIf, indent;
    int font = 0, fontBold = 0;
    QFont qfont, qfontBold;
    std::uint32_t color = 0xff000000, fill = 0;
};

struct CBand {
    const ReportBand* src = nullptr;
    std::vector<CObject> objects;
    Expression visible, condition;
};

struct Group {
    CBand* header = nullptr;
    CBand* footer = nullptr;
};

// The page being filled: the master rows on it and where its page header goes.
struct PageInfo {
    int firstRow = -1, lastRow = -1;
    double headerTop = -1;
};

bool parseColor(const std::string& text, std::uint32_t& out) {
    QColor c(QString::fromStdString(text));
    if (!c.isValid()) return false;
    out = c.rgba();
    return true;
}

// One preparation: the compiled bands, the cursor on the page being filled, and the context the
// expressions read (page, line, the rows an aggregate runs over).
class Layout : public EvalContext {
public:
    Layout(const ReportTemplate& t, const TableResolver& resolve, vq::TDateTime now,
           PageDocument& doc)
        : t_(t), resolve_(resolve), now_(now), doc_(doc) {}

    std::string compile();
    // Lays the pages out without rendering or keeping them; the number of pages.
    int countPages();
    // Lays the pages out again with the page count known and hands each finished page to the
    // sink; the sink's first error stops it.
    std::string run(int totalPages, PageSink& sink);

    // EvalContext
    int page() const override { return page_; }
    int totalPages() const override { return totalPages_; }
    int line() const override { return line_; }
    int lineOverall() const override { return lineOverall_; }
    vq::TDateTime now() const override { return now_; }
    Variant aggregate(AggregateKind kind, const Expression* inner) const override;

private:
    std::string compileBand(const ReportBand& b, CBand& cb);
    bool visible(const CBand& b) {
        return !b.visible.valid() || b.visible.evaluate(*this).asBoolean();
    }
    // Renders a band's items with their tops relative to the band; returns the band's height.
    double render(const CBand& b, std::vector<PageItem>& items);
    // As render, but while counting pages only the height, which a band that does not stretch
    // has without rendering.
    double layOut(const CBand& b, std::vector<PageItem>& items) {
        if (counting_ && !b.src->stretch) return b.src->height;
        return render(b, items);
    }
    void place(const CBand& b, double top, double height, std::vector<PageItem>&& items,
               bool repeated = false);
    void pass(int totalPages);
    // Puts a band into the page body; false when it is hidden.
    bool printBand(const CBand* b, int aggFrom, int aggTo);
    // The height a band will take; 0 when it is hidden.
    double measure(const CBand* b, int aggFrom, int aggTo);
    // Starts a new page; the headers of the open groups that ask for it are printed again.
    void newPage();
    void reprintGroupHeaders();
    // Completes the page being filled with its page header and footer and hands it on.
    void finishPage();
    // For each row the outermost group level that changes there (levels when none).
    void findGroupChanges();
    int rowCount() const { return master_ ? master_->recordCount() : 0; }

    const ReportTemplate& t_;
    const TableResolver& resolve_;
    vq::TDateTime now_;
    PageDocument& doc_;

    std::vector<std::unique_ptr<CBand>> bands_;
    CBand *title_ = nullptr, *pageHeader_ = nullptr, *pageFooter_ = nullptr;
    CBand *summary_ = nullptr, *masterBand_ = nullptr;
    std::vector<Group> groups_;
    MemTable* master_ = nullptr;
    std::set<MemTable*> tables_;
    bool groupsUseTotalPages_ = false;

    int page_ = 0, totalPages_ = 0, line_ = 0, lineOverall_ = 0;
    int aggFrom_ = 0, aggTo_ = 0;
    double y_ = 0, limit_ = 0;
    bool pageEmpty_ = true;
    bool counting_ = false;     // the pass that only counts pages
    PageSink* sink_ = nullptr;  // the pass that draws hands its pages here
    std::string sinkError_;     // the sink's first error
    int pageCount_ = 0;         // pages begun in this pass
    Page current_;              // the page being filled
    PageInfo info_;
    std::vector<std::uint32_t> change_;  // see findGroupChanges
    bool changesFound_ = false;
    // The number of group levels, outermost first, whose header is printed and whose footer is
    // not yet; the first row of each group and the row after its last.
    size_t openGroups_ = 0;
    std::vector<int> groupStart_;
    std::vector<int> groupEnd_;
};

std::string Layout::compileBand(const ReportBand& b, CBand& cb) {
    cb.src = &b;
    std::string where =
        " (Band \"" + (b.name.empty() ? std::string(BandTypeName(b.type)) : b.name) + "\")";
    auto resolve = [this](const std::string& ds) {
        MemTable* m = resolve_(ds);
        if (m) tables_.insert(m);
        return m;
    };
    std::string err;
    if (!b.visible.empty() && !(err = cb.visible.compile(b.visible, resolve)).empty())
        return err + where;
    if (b.type == BandType::GroupHeader &&
        !(err = cb.condition.compile(b.condition, resolve)).empty())
        return err + where;
    for (const auto& o : b.objects) {
        CObject co;
        co.src = &o;
        std::string ow = " (Objekt \"" + o.name + "\", " + where.substr(2);
        if (!parseColor(o.color, co.color)) return "Ungültige Farbe \"" + o.color + "\"" + ow;
        if (!o.fill.empty() && !parseColor(o.fill, co.fill))
            return "Ungültige Farbe \"" + o.fill + "\"" + ow;
        if (!(err = co.text.compile(o.text, resolve)).empty()) return err + ow;
        if (!o.visible.empty() && !(err = co.visible.compile(o.visible, resolve)).empty())
            return err + ow;
        if (!o.boldIf.empty() && !(err = co.boldIf.compile(o.boldIf, resolve)).empty())
            return err + ow;
        if (!o.indent.empty() && !(err = co.indent.compile(o.indent, resolve)).empty())
            return err + ow;
        FontStyle bold = o.font;
        bold.bold = true;
        co.font = doc_.fontIndex(o.font);
        co.fontBold = doc_.fontIndex(bold);
        if (b.stretch && o.stretch) {
            co.qfont = PagePainter::makeFont(o.font);
            co.qfontBold = PagePainter::makeFont(bold);
        }
        cb.objects.push_back(std::move(co));
    }
    return {};
}

std::string Layout::compile() {
    doc_ = PageDocument();
    doc_.title = t_.name;
    doc_.setup = t_.page;
    std::vector<CBand*> footers;
    for (const auto& b : t_.bands) {
        bands_.push_back(std::make_unique<CBand>());
        CBand* cb = bands_.back().get();
        std::string err = compileBand(b, *cb);
        if (!err.empty()) return err;
        auto single = [&](CBand*& slot) {
            if (slot)
                return "Die Vorlage hat mehr als ein Band vom Typ " +
                       std::string(BandTypeName(b.type)) + ".";
            slot = cb;
            return std::string();
        };
        switch (b.type) {
            case BandType::ReportTitle:
                err = single(title_);
                break;
            case BandType::PageHeader:
                err = single(pageHeader_);
                break;
            case BandType::PageFooter:
                err = single(pageFooter_);
                break;
            case BandType::Summary:
                err = single(summary_);
                break;
            case BandType::MasterData:
                err = single(masterBand_);
                break;
            case BandType::GroupHeader:
                groups_.push_back({cb, nullptr});
                break;
            case BandType::GroupFooter:
                footers.push_back(cb);
                break;
        }
        if (!err.empty()) return err;
    }
    for (CBand* f : footers) {
        Group* g = nullptr;
        if (f->src->group.empty() && groups_.size() == 1) g = &groups_[0];
        for (auto& gr : groups_)
            if (!f->src->group.empty() && gr.header->src->name == f->src->group) g = &gr;
        if (!g || g->footer)
            return "Der Gruppenfuß \"" + f->src->name + "\" gehört zu keinem Gruppenkopf.";
        g->footer = f;
    }
    if (!groups_.empty() && !masterBand_) return "Die Vorlage hat Gruppen, aber kein Datenband.";
    if (masterBand_) {
        master_ = resolve_(masterBand_->src->dataset);
        if (!master_)
            return "Die Datenquelle \"" + masterBand_->src->dataset + "\" ist nicht vorhanden.";
        tables_.insert(master_);
    }
    for (const Group& g : groups_)
        groupsUseTotalPages_ = groupsUseTotalPages_ || g.header->condition.usesTotalPages();
    return {};
}

Variant Layout::aggregate(AggregateKind kind, const Expression* inner) const {
    if (!master_) return kind == AggregateKind::Count ? Variant(0) : Variant::null();
    int saved = master_->recNo();
    long long count = 0;
    // Whole numbers are summed exactly while they fit; amounts of money, with whole numbers and
    // reals among them (taken to the cent), to the cent; other sums are reals.
    double sum = 0;
    std::int64_t intSum = 0;
    vq::Money moneySum;
    bool allInt = true, intFits = true, allMoney = true, anyMoney = false;
    Variant best = Variant::null();
    for (int r = aggFrom_; r < aggTo_; ++r) {
        master_->moveTo(r);
        if (masterBand_->visible.valid() && !masterBand_->visible.evaluate(*this).asBoolean())
            continue;
        if (!inner) {
            ++count;
            continue;
        }
        Variant v = inner->evaluate(*this);
        if (v.isNull() || v.isEmpty()) continue;
        ++count;
        const Variant::Kind k = v.kind();
        if (k == Variant::Kind::Integer) {
            intFits = intFits && !__builtin_add_overflow(intSum, v.asInteger(), &intSum);
        } else {
            allInt = false;
        }
        if (k == Variant::Kind::Money) anyMoney = true;
        if (k == Variant::Kind::Money || k == Variant::Kind::Integer || k == Variant::Kind::Real)
            moneySum += v.asMoney();
        else
            allMoney = false;
        sum += v.asReal();
        if (best.isNull()) {
            best = v;
        } else if (kind == AggregateKind::Min || kind == AggregateKind::Max) {
            // Amounts by their cents, everything else as numbers.
            const bool amounts = k == Variant::Kind::Money && best.kind() == Variant::Kind::Money;
            const int c = amounts ? CompareValues(v, best)
                                  : (v.asReal() < best.asReal() ? -1 : v.asReal() > best.asReal());
            if (kind == AggregateKind::Min ? c < 0 : c > 0) best = v;
        }
    }
    master_->moveTo(saved);
    switch (kind) {
        case AggregateKind::Count:
            return Variant(static_cast<std::int64_t>(count));
        case AggregateKind::Sum:
            if (allInt) return intFits ? Variant(intSum) : Variant(sum);
            if (anyMoney && allMoney) return Variant(moneySum);
            return Variant(sum);
        case AggregateKind::Avg:
            if (!count) return Variant::null();
            if (anyMoney && allMoney)
                return Variant(moneySum.ToDouble() / static_cast<double>(count));
            return Variant(sum / static_cast<double>(count));
        default:
            return best;
    }
}

double Layout::render(const CBand& b, std::vector<PageItem>& items) {
    items.clear();
    double height = b.src->height;
    const double left = t_.page.left;
    for (const auto& co : b.objects) {
        const ReportObject& o = *co.src;
        if (co.visible.valid() && !co.visible.evaluate(*this).asBoolean()) continue;
        PageItem it;
        it.kind = o.kind;
        it.x = left + o.left;
        it.y = o.top;
        it.w = o.width;
        it.h = o.height;
        it.color = co.color;
        it.lineWidth = o.lineWidth;
        it.column = o.left;
        if (o.kind == ReportObject::Kind::Text) {
            bool bold = o.font.bold || (co.boldIf.valid() && co.boldIf.evaluate(*this).asBoolean());
            it.font = bold ? co.fontBold : co.font;
            if (co.text.single()) {
                Variant v = co.text.evaluateSingle(*this);
                it.text = FormatValue(v, o.format);
                auto k = v.kind();
                if (k == Variant::Kind::Integer || k == Variant::Kind::Real ||
                    k == Variant::Kind::Money || k == Variant::Kind::DateTime)
                    it.value = std::move(v);
            } else {
                it.text = co.text.render(*this, o.format);
            }
            it.format = o.format;
            it.align = o.align;
            it.valign = o.valign;
            it.wrap = o.wrap;
            it.frame = o.frame;
            it.fill = co.fill;
            if (co.indent.valid()) {
                double in = std::max(0.0, co.indent.evaluate(*this).asReal());
                in = std::min(in, std::max(0.0, it.w - 1));
                it.x += in;
                it.w -= in;
            }
            if (b.src->stretch && o.stretch && !it.text.empty()) {
                double need =
                    PagePainter::measureTextHeight(bold ? co.qfontBold : co.qfont, it.w, it.text);
                it.h = std::max(it.h, need);
                height = std::max(height, o.top + it.h);
            }
        }
        items.push_back(std::move(it));
    }
    return height;
}

void Layout::place(const CBand& b, double top, double height, std::vector<PageItem>&& items,
                   bool repeated) {
    if (counting_) return;
    for (auto& it : items) it.y += top;
    PageBand band{b.src->type, top, height, std::move(items)};
    band.repeated = repeated;
    current_.bands.push_back(std::move(band));
}

void Layout::newPage() {
    if (pageCount_ > 0) finishPage();
    current_ = Page();
    current_.width = t_.page.width;
    current_.height = t_.page.height;
    page_ = ++pageCount_;
    info_ = PageInfo();
    y_ = t_.page.top;
    pageEmpty_ = true;
    if (page_ == 1 && title_) {
        aggFrom_ = 0;
        aggTo_ = rowCount();
        std::vector<PageItem> items;
        if (visible(*title_)) {
            double h = layOut(*title_, items);
            place(*title_, y_, h, std::move(items));
            y_ += h;
        }
    }
    auto onThisPage = [&](const CBand* b) { return b && (page_ > 1 || b->src->printOnFirstPage); };
    if (onThisPage(pageHeader_)) {
        info_.headerTop = y_;
        y_ += pageHeader_->src->height;
    }
    limit_ =
        t_.page.height - t_.page.bottom - (onThisPage(pageFooter_) ? pageFooter_->src->height : 0);
    reprintGroupHeaders();
}

void Layout::reprintGroupHeaders() {
    if (openGroups_ == 0) return;
    const int savedRow = master_->recNo();
    const int savedFrom = aggFrom_, savedTo = aggTo_;
    for (size_t g = 0; g < openGroups_; ++g) {
        const CBand* h = groups_[g].header;
        if (!h->src->reprintOnNewPage) continue;
        // As at the group's start: its first row, the aggregates over the whole group.
        master_->moveTo(groupStart_[g]);
        aggFrom_ = groupStart_[g];
        aggTo_ = groupEnd_[g];
        if (!visible(*h)) continue;
        std::vector<PageItem> items;
        double height = layOut(*h, items);
        place(*h, y_, height, std::move(items), true);
        y_ += height;
    }
    master_->moveTo(savedRow);
    aggFrom_ = savedFrom;
    aggTo_ = savedTo;
}

double Layout::measure(const CBand* b, int aggFrom, int aggTo) {
    if (!b) return 0;
    aggFrom_ = aggFrom;
    aggTo_ = aggTo;
    if (!visible(*b)) return 0;
    if (!b->src->stretch) return b->src->height;
    std::vector<PageItem> items;
    return render(*b, items);
}

bool Layout::printBand(const CBand* b, int aggFrom, int aggTo) {
    if (!b) return false;
    aggFrom_ = aggFrom;
    aggTo_ = aggTo;
    if (!visible(*b)) return false;
    std::vector<PageItem> items;
    double h = layOut(*b, items);
    if (y_ + h > limit_ + 1e-6 && !pageEmpty_) {
        newPage();
        aggFrom_ = aggFrom;
        aggTo_ = aggTo;
        h = layOut(*b, items);
    }
    place(*b, y_, h, std::move(items));
    y_ += h;
    pageEmpty_ = false;
    return true;
}

void Layout::finishPage() {
    if (counting_ || !sinkError_.empty()) return;
    // The header and footer read the page's first and last row; the layout goes on afterwards
    // where it stood.
    const int savedRow = master_ ? master_->recNo() : -1;
    const int savedFrom = aggFrom_, savedTo = aggTo_;
    aggFrom_ = info_.firstRow < 0 ? 0 : info_.firstRow;
    aggTo_ = info_.firstRow < 0 ? 0 : info_.lastRow + 1;
    std::vector<PageItem> items;
    if (pageHeader_ && info_.headerTop >= 0) {
        if (master_ && info_.firstRow >= 0) master_->moveTo(info_.firstRow);
        if (visible(*pageHeader_)) {
            double h = render(*pageHeader_, items);
            for (auto& it : items) it.y += info_.headerTop;
            // In reading order: below the report title on the first page.
            auto at = std::find_if(current_.bands.begin(), current_.bands.end(),
                                   [&](const PageBand& b) { return b.top > info_.headerTop; });
            current_.bands.insert(
                at, PageBand{BandType::PageHeader, info_.headerTop, h, std::move(items)});
        }
    }
    if (pageFooter_ && (page_ > 1 || pageFooter_->src->printOnFirstPage)) {
        if (master_ && info_.lastRow >= 0) master_->moveTo(info_.lastRow);
        if (visible(*pageFooter_)) {
            double top = t_.page.height - t_.page.bottom - pageFooter_->src->height;
            double h = render(*pageFooter_, items);
            place(*pageFooter_, top, h, std::move(items));
        }
    }
    if (master_ && savedRow >= 0) master_->moveTo(savedRow);
    aggFrom_ = savedFrom;
    aggTo_ = savedTo;
    sinkError_ = sink_->page(current_);
    current_ = Page();
}

void Layout::findGroupChanges() {
    const int n = rowCount();
    const size_t levels = groups_.size();
    change_.assign(static_cast<size_t>(n), static_cast<std::uint32_t>(levels));
    if (levels == 0) return;
    // Only the previous row's values are needed to see a change.
    std::vector<Variant> previous(levels), values(levels);
    for (int r = 0; r < n; ++r) {
        master_->moveTo(r);
        for (size_t g = 0; g < levels; ++g)
            values[g] = groups_[g].header->condition.evaluate(*this);
        if (r == 0) {
            change_[0] = 0;
        } else {
            for (size_t g = 0; g < levels; ++g)
                if (values[g] != previous[g]) {
                    change_[static_cast<size_t>(r)] = static_cast<std::uint32_t>(g);
                    break;
                }
        }
        std::swap(previous, values);
    }
}

int Layout::countPages() {
    counting_ = true;
    sink_ = nullptr;
    pass(0);
    counting_ = false;
    return pageCount_;
}

std::string Layout::run(int totalPages, PageSink& sink) {
    sink_ = &sink;
    sinkError_.clear();
    pass(totalPages);
    sink_ = nullptr;
    return sinkError_;
}

void Layout::pass(int totalPages) {
    totalPages_ = totalPages;
    pageCount_ = 0;
    line_ = lineOverall_ = 0;
    for (MemTable* m : tables_) m->first();
    newPage();

    const int n = rowCount();
    const size_t levels = groups_.size();
    // The group changes are the same in every pass, unless a group's value reads the page count.
    if (!changesFound_ || groupsUseTotalPages_) {
        page_ = 1;
        findGroupChanges();
        changesFound_ = true;
    }
    const std::vector<std::uint32_t>& change = change_;
    auto groupEnd = [&](int from, size_t level) {
        int r = from + 1;
        while (r < n && change[static_cast<size_t>(r)] > level) ++r;
        return r;
    };
    groupStart_.assign(levels, 0);
    groupEnd_.assign(levels, 0);
    openGroups_ = 0;
    bool firstGroup = true;
    for (int r = 0; r < n && sinkError_.empty(); ++r) {
        const size_t level = change[static_cast<size_t>(r)];
        if (level < levels && r > 0) {
            master_->moveTo(r - 1);
            for (size_t g = levels; g-- > level;) {
                openGroups_ = g + 1;
                printBand(groups_[g].footer, groupStart_[g], r);
            }
            openGroups_ = level;
        }
        // A group's header stays with its first row and its footer with its last: when the
        // headers that start here, the row and the footers that follow it do not fit on the
        // rest of the page, they all begin the next one. A row inside a group, where none
        // begins or ends, needs no look ahead: printing it breaks the page when it does not fit.
        const size_t ending = r + 1 < n ? change[static_cast<size_t>(r + 1)] : 0;
        if ((level < levels || ending < levels) && !pageEmpty_) {
            master_->moveTo(r);
            double need = 0;
            for (size_t g = level; g < levels; ++g)
                need += measure(groups_[g].header, r, groupEnd(r, g));
            const double row = measure(masterBand_, 0, n);
            need += row;
            if (row > 0)
                for (size_t g = levels; g-- > ending;)
                    need += measure(groups_[g].footer, g >= level ? r : groupStart_[g], r + 1);
            const bool breaksAnyway =
                level < levels && !firstGroup && groups_[level].header->src->startNewPage;
            if (!breaksAnyway && y_ + need > limit_ + 1e-6) newPage();
        }
        if (level < levels) {
            master_->moveTo(r);
            for (size_t g = level; g < levels; ++g) {
                groupStart_[g] = r;
                groupEnd_[g] = groupEnd(r, g);
                CBand* h = groups_[g].header;
                if (h->src->startNewPage && !firstGroup && !pageEmpty_) newPage();
                printBand(h, r, groupEnd_[g]);
                openGroups_ = g + 1;
            }
            firstGroup = false;
            line_ = 0;
        }
        master_->moveTo(r);
        ++line_;
        ++lineOverall_;
        if (printBand(masterBand_, 0, n)) {
            if (info_.firstRow < 0) info_.firstRow = r;
            info_.lastRow = r;
        } else {
            --line_;
            --lineOverall_;
        }
    }
    if (n > 0 && levels) {
        master_->moveTo(n - 1);
        for (size_t g = levels; g-- > 0;) {
            openGroups_ = g + 1;
            printBand(groups_[g].footer, groupStart_[g], n);
        }
    }
    openGroups_ = 0;
    printBand(summary_, 0, n);
    finishPage();
    for (MemTable* m : tables_) m->first();
}

}  // namespace

std::string ReportPreparer::prepare(const ReportTemplate& tmpl, const TableResolver& resolve,
                                    vq::TDateTime now, PageSink& sink) {
    if (tmpl.empty()) return "Es ist keine Berichtsvorlage geladen.";
    PageDocument frame;
    Layout layout(tmpl, resolve, now, frame);
    std::string err = layout.compile();
    if (!err.empty()) return err;
    // The page count first, so that every page can show it when it is handed on.
    const int total = layout.countPages();
    err = sink.begin(frame, total);
    if (!err.empty()) return err;
    return layout.run(total, sink);
}

std::string ReportPreparer::prepare(const ReportTemplate& tmpl, const TableResolver& resolve,
                                    vq::TDateTime now, PageDocument& out) {
    class Keep : public PageSink {
    public:
        PageDocument doc;
        std::string begin(const PageDocument& frame, int pageCount) override {
            doc = frame;
            doc.pages.reserve(static_cast<size_t>(pageCount));
            return {};
        }
        std::string page(Page& page) override {
            doc.pages.push_back(std::move(page));
            return {};
        }
    } keep;
    std::string err = prepare(tmpl, resolve, now, keep);
    if (!err.empty()) return err;
    out = std::move(keep.doc);
    return {};
}

}  // namespace report
