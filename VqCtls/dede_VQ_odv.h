#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Betrag.h"
#include "DateTime.h"
#include "TObject.h"
#include "Variant.h"
#include "cmod_string.h"

namespace sqldrv {
class ResultSet;
}

namespace vq {

class TSQX;
class TVQList;
class TVQRecord;
class TVQRowReader;

// One column of a table as its table class declares it: the database column name in its own
// letter case, the type code ("INT", "STR", "FLT", "DAT", "CHK", "MEM") and the size as text
// ("0" when the column has none).
struct TVQColumn {
    std::string dbName;
    std::string type;
    std::string size;
};

// The class side of a table: what generic code asks of a table without holding a row. It holds
// the table's object name (upper case) and its column table; column numbers are 1-based, and a
// number outside 1..N answers empty texts. A table's list class and its record class each have
// one (TVQListClass, TVQRecordClass), and both answer from the same column table, so code that
// only has a class reference (the grid binder) can walk the columns and create objects.
class TVQTableClass {
public:
    TVQTableClass(std::string objectName, std::vector<TVQColumn> columns);
    virtual ~TVQTableClass() = default;
    TVQTableClass(const TVQTableClass&) = delete;
    TVQTableClass& operator=(const TVQTableClass&) = delete;

    std::string ClassGetObjectName() const { return m_sObjectName; }
    int ClassGetVarCount() const { return static_cast<int>(m_Columns.size()); }
    // The 1-based number of a column by name, without regard to case and surrounding blanks;
    // 0 when there is no such column.
    int ClassGetVarIndex(const std::string& sName) const;
    std::string ClassGetNamByNr(int Nr) const;
    std::string ClassGetTypByNr(int Nr) const;
    std::string ClassGetSizByNr(int Nr) const;
    // New lists of the names, type codes and sizes; nullptr for a class without columns.
    std::unique_ptr<TStringList> ClassGetSLNam() const;
    std::unique_ptr<TStringList> ClassGetSLTyp() const;
    std::unique_ptr<TStringList> ClassGetSLSiz() const;
    // "NAME,letter;" per column, text columns with their size ("FLT_KRZKORR,S20;").
    std::string ClassGetMemVars() const;

    // The database column name in its own letter case (what rows are read by), "" outside 1..N.
    const std::string& DbNameByNr(int Nr) const;
    // The value kind of column Nr (data type 1..5 of the type-code tables, memo counted as
    // text); 0 outside 1..N or for an unknown type code.
    int KindByNr(int Nr) const;

protected:
    // A class with the same object name and column table as other (a record class answers
    // what its list class answers).
    explicit TVQTableClass(const TVQTableClass* other)
        : m_sObjectName(other->m_sObjectName), m_Columns(other->m_Columns) {}

private:
    struct Column {
        std::string dbName;
        std::string name;  // upper case
        std::string type;
        std::string size;
        int kind = 0;
    };
    bool valid(int Nr) const { return Nr >= 1 && Nr <= ClassGetVarCount(); }

    std::string m_sObjectName;
    std::vector<Column> m_Columns;
};

// Class reference of a table list class: its column table and a factory.
class TVQListClass : public TVQTableClass {
public:
    using Factory = std::unique_ptr<TVQList> (*)(const std::string& p_sDbTyp);
    TVQListClass(std::string objectName, std::vector<TVQColumn> columns, Factory create)
        : TVQTableClass(std::move(objectName), std::move(columns)), m_Create(create) {}
    std::unique_ptr<TVQList> Create(const std::string& p_sDbTyp) const {
        return m_Create(p_sDbTyp);
    }

private:
    Factory m_Create;
};

// Class reference of a table record class: the column table of its list class and a factory.
class TVQRecordClass : public TVQTableClass {
public:
    using Factory = std::unique_ptr<TVQRecord> (*)();
    TVQRecordClass(const TVQListClass& listClass, Factory create);
    const TVQListClass& ListClass() const { return m_ListClass; }
    std::unique_ptr<TVQRecord> Create() const { return m_Create(); }

private:
    const TVQListClass& m_ListClass;
    Factory m_Create;
};

// One table row as an object. The base class has no columns; each table class adds one field
// per column and answers typed access by 1-based column number: an index outside the table or
// of another kind reads as 0, an empty text or false and writes nothing.
//
// A record builds and runs its own INSERT and UPDATE statements, filling key, permanent id,
// change time, change user and running number by the column roles; texts are cut to their
// column's size. Statement errors are shown in a warning box "SQL-Fehler(...)" and answered as
// 0; nothing throws. GetVarIndexMask names the column a field control is bound to; moving values
// between records and controls belongs to the controls layer, which has the widgets.
class TVQRecord : public TObject {
public:
    TVQRecord() = default;
    explicit TVQRecord(TVQList* oVqList) { SetVqList(oVqList); }  // "CreateFromList"
    ~TVQRecord() override = default;
    TVQRecord(const TVQRecord&) = delete;
    TVQRecord& operator=(const TVQRecord&) = delete;

    // The class reference of the base record class (no columns).
    static const TVQRecordClass& Class();
    // The class reference of this object's table class.
    virtual const TVQRecordClass& ClassType() const { return Class(); }

    virtual bool IsTrue() const { return true; }
    virtual int GetVarCount() const { return ClassType().ClassGetVarCount(); }
    virtual std::string GetVarName(int Index) const { return ClassType().ClassGetNamByNr(Index); }
    virtual std::string GetVarType(int Index) const { return ClassType().ClassGetTypByNr(Index); }
    virtual int GetVarSize(int Index) const;
    virtual int GetVarIndex(const std::string& Name) const {
        return ClassType().ClassGetVarIndex(Name);
    }
    // The column a field control named "VQM_<type>_<field>" is bound to; 0 for none.
    virtual int GetVarIndexMask(const std::string& Name) const;

    virtual int GetVarWertI(int) const { return 0; }
    virtual TDateTime GetVarWertD(int) const { return 0; }
    virtual double GetVarWertR(int) const { return 0; }
    virtual std::string GetVarWertS(int) const { return {}; }
    virtual bool GetVarWertB(int) const { return false; }
    virtual void SetVarWertI(int, int) {}
    virtual void SetVarWertD(int, TDateTime) {}
    virtual void SetVarWertR(int, double) {}
    virtual void SetVarWertS(int, const std::string&) {}
    virtual void SetVarWertB(int, bool) {}

    // Copies the current row of the open query into the fields.
    virtual void FillFromDbRecord(TSQX&) {}
    // The same through a reader that a loop over many rows keeps for its query.
    virtual void FillFromRow(TVQRowReader&) {}
    // True when the current row of the open query differs from the fields.
    virtual bool IsChangedFromRecord(TSQX&) { return false; }
    // True when another record of the same class differs from this one.
    virtual bool IsChangedFromObject(const TVQRecord*) const { return false; }

    // Class-level questions, answered by this object's table class.
    std::string ClassGetObjectName() const { return ClassType().ClassGetObjectName(); }
    int ClassGetVarCount() const { return ClassType().ClassGetVarCount(); }
    int ClassGetVarIndex(const std::string& s) const { return ClassType().ClassGetVarIndex(s); }
    std::string ClassGetNamByNr(int Nr) const { return ClassType().ClassGetNamByNr(Nr); }
    std::string ClassGetTypByNr(int Nr) const { return ClassType().ClassGetTypByNr(Nr); }
    std::string ClassGetSizByNr(int Nr) const { return ClassType().ClassGetSizByNr(Nr); }
    std::unique_ptr<TStringList> ClassGetSLNam() const { return ClassType().ClassGetSLNam(); }
    std::unique_ptr<TStringList> ClassGetSLTyp() const { return ClassType().ClassGetSLTyp(); }
    std::unique_ptr<TStringList> ClassGetSLSiz() const { return ClassType().ClassGetSLSiz(); }
    std::string ClassGetMemVars() const { return ClassType().ClassGetMemVars(); }

    // A record does not keep its list.
    void SetVqList(TVQList*) {}
    // Copies every column value of oRec (a record of the same class).
    void CloneFromRecord(const TVQRecord& oRec);

    // Updates the columns named in SLVars (ordinary columns only) of the row p_iID and stamps
    // change time and user; answers p_iID, or 0 after showing the error.
    int UpdateTable(const std::string& p_sTableName, TSQX& p_SQX, const std::string& p_sUser,
                    int p_iID, const TStringList& SLVars);
    // Writes every column of row p_iID, without roles and stamps, in statements of at most 120
    // columns; answers "" on success, else the text of the last failing statement.
    std::string UpdateTableRaw(const std::string& p_sTableName, const std::string& p_sIdVar,
                               int p_iID, TSQX& p_SQX);
    // Inserts the record as a new row with key = largest key + 1; answers the new key, or 0
    // after showing the error. Columns named in SLExclude are left out; with bNoAutoLfd the
    // running number is the record's own, else the new key.
    int InsertIntoTable(const std::string& p_sTableName, TSQX& p_SQX, const std::string& p_sUser,
                        const TStringList* SLExclude, bool bNoAutoLfd);
    // Inserts every column as it is (texts cut to their column size); answers 0.
    int InsertIntoTableRaw(const std::string& p_sTableName, TSQX& p_SQX);

    // The SQL literal of column Index's value for the database of p_SQX.
    std::string ValueLiteral(int Index, TSQX& p_SQX) const;
};

// The rows one SELECT over a table returned, one record object per row, held by the list.
// Each entry has a key, the decimal running number "1", "2", ... given when it was added; a
// deleted entry leaves a gap in the keys. Record numbers in the operations are 1-based
// positions. Loading answers the database error text (empty = success) and shows nothing.
class TVQList : public TObject {
public:
    explicit TVQList(const std::string& p_sDbTyp);
    ~TVQList() override;
    TVQList(const TVQList&) = delete;
    TVQList& operator=(const TVQList&) = delete;

    static const TVQListClass& Class();
    virtual const TVQListClass& ClassType() const { return Class(); }

    virtual std::string GetSQL() const;
    virtual int GetRecordCount() const { return static_cast<int>(m_lSL.size()); }
    // The record at the 1-based position Index; nullptr outside 1..count.
    virtual TVQRecord* GetRecordByIndex(int Index) const;
    // Appends o under the key count + 1; the list holds a share of it (see TObject).
    virtual void AddRecord(std::shared_ptr<TVQRecord> o);
    // Opens the list's SELECT with the clauses (each including its keyword). On success the
    // records held are freed and the query stays open; on error the records stay.
    virtual std::string CreateListSQL(TSQX& oSQX, const std::string& p_Where,
                                      const std::string& p_Order);
    // Loads one record per row; with bNurSQL the query is only opened and left to the caller.
    virtual std::string CreateList(TSQX& oSQX, const std::string& p_Where,
                                   const std::string& p_Order, bool bNurSQL);
    virtual std::string GetTitle() const { return {}; }

    std::string ClassGetObjectName() const { return ClassType().ClassGetObjectName(); }
    int ClassGetVarCount() const { return ClassType().ClassGetVarCount(); }
    int ClassGetVarIndex(const std::string& s) const { return ClassType().ClassGetVarIndex(s); }
    std::string ClassGetNamByNr(int Nr) const { return ClassType().ClassGetNamByNr(Nr); }
    std::string ClassGetTypByNr(int Nr) const { return ClassType().ClassGetTypByNr(Nr); }
    std::string ClassGetSizByNr(int Nr) const { return ClassType().ClassGetSizByNr(Nr); }
    std::unique_ptr<TStringList> ClassGetSLNam() const { return ClassType().ClassGetSLNam(); }
    std::unique_ptr<TStringList> ClassGetSLTyp() const { return ClassType().ClassGetSLTyp(); }
    std::unique_ptr<TStringList> ClassGetSLSiz() const { return ClassType().ClassGetSLSiz(); }
    std::string ClassGetMemVars() const { return ClassType().ClassGetMemVars(); }

    void ClearList();
    // Frees the record at the 1-based position LfdNr; later entries keep their keys.
    void DeleteRecord(int LfdNr);
    // The key of the entry at the 1-based position Index; "" outside 1..count.
    std::string GetKeyByIndex(int Index) const;

    std::string SQL() const { return GetSQL(); }
    const std::string& Select() const { return m_sSelect; }
    void SetSelect(const std::string& s) { m_sSelect = s; }
    const std::string& Where() const { return m_sWhere; }
    void SetWhere(const std::string& s) { m_sWhere = s; }
    const std::string& Order() const { return m_sOrder; }
    void SetOrder(const std::string& s) { m_sOrder = s; }
    const std::string& DbTyp() const { return m_sDbTyp; }
    int RecordCount() const { return GetRecordCount(); }
    TVQRecord* RecordByIndex(int Index) const { return GetRecordByIndex(Index); }

protected:
    // The loading loop of the table list classes: one record of recordClass per row.
    std::string LoadRecords(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                            bool bNurSQL, const TVQRecordClass& recordClass);

    std::vector<std::pair<std::string, std::shared_ptr<TVQRecord>>> m_lSL;
    std::string m_sDbTyp;
    std::string m_sSQL;
    std::string m_sSelect;
    std::string m_sWhere;
    std::string m_sOrder;
};

// Reads the columns of the current row of the open query of a database component by the
// column numbers of a table class. Each column's position in the result is looked up once, so
// that loading many rows stays fast; values of the column's own type are taken as they are (and
// a text in a real column as a stored amount), anything else goes the database component's way
// (gI, gS, gR, gD, gB by column name). A reader belongs to one open query: make a new one after
// the next QueryOpen.
class TVQRowReader {
public:
    TVQRowReader(TSQX& sqx, const TVQTableClass& cls);

    int ReadI(int Nr);
    std::string ReadS(int Nr);
    // A real column: the only ones of the planning tables hold amounts, so a text in one is
    // read as a stored amount (TBetrag); no amount reads as 0. ReadBetrag tells it apart.
    double ReadR(int Nr);
    TBetrag ReadBetrag(int Nr);
    TDateTime ReadD(int Nr);
    bool ReadB(int Nr);

private:
    // The value of column Nr in the current row; nullptr when it cannot be read directly.
    const Variant* direct(int Nr);

    TSQX& m_SQX;
    const TVQTableClass& m_Class;
    sqldrv::ResultSet* m_Result = nullptr;
    std::vector<int> m_Positions;  // per column number, -1 unknown, -2 not resolved yet
};

// The typed side of a table record class, written once for all tables. R is the record class;
// it provides `static const TVQRecordClass& Class()` and `static const Fields& FieldTable()`,
// the pointers to its fields in column order (int for INT, std::string for STR and MEM, double
// for FLT and DAT, bool for CHK).
template <class R>
class TVQTableRecord : public TVQRecord {
public:
    using Field = std::variant<int R::*, std::string R::*, double R::*, bool R::*>;
    using Fields = std::vector<Field>;

    const TVQRecordClass& ClassType() const override { return R::Class(); }

    int GetVarWertI(int i) const override { return get<int>(i, 1, 0); }
    TDateTime GetVarWertD(int i) const override { return get<double>(i, 4, 0.0); }
    double GetVarWertR(int i) const override { return get<double>(i, 3, 0.0); }
    std::string GetVarWertS(int i) const override { return get<std::string>(i, 2, {}); }
    bool GetVarWertB(int i) const override { return get<bool>(i, 5, false); }
    void SetVarWertI(int i, int v) override { set<int>(i, 1, v); }
    void SetVarWertD(int i, TDateTime v) override { set<double>(i, 4, v); }
    void SetVarWertR(int i, double v) override { set<double>(i, 3, v); }
    void SetVarWertS(int i, const std::string& v) override { set<std::string>(i, 2, v); }
    void SetVarWertB(int i, bool v) override { set<bool>(i, 5, v); }

    void FillFromDbRecord(TSQX& p_SQX) override {
        TVQRowReader reader(p_SQX, R::Class());
        FillFromRow(reader);
    }

    void FillFromRow(TVQRowReader& reader) override {
        const auto& fields = R::FieldTable();
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const int nr = static_cast<int>(k) + 1;
            std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(self().*member)>;
                    self().*member = read<T>(reader, nr);
                },
                fields[k]);
        }
    }

    bool IsChangedFromRecord(TSQX& p_SQX) override {
        TVQRowReader reader(p_SQX, R::Class());
        const auto& fields = R::FieldTable();
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const int nr = static_cast<int>(k) + 1;
            bool differs = std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(self().*member)>;
                    return !(read<T>(reader, nr) == self().*member);
                },
                fields[k]);
            if (differs) return true;
        }
        return false;
    }

    // A record of another class (or none) never equals this one.
    bool IsChangedFromObject(const TVQRecord* o) const override {
        const R* other = dynamic_cast<const R*>(o);
        if (!other) return true;
        for (const Field& f : R::FieldTable()) {
            bool differs =
                std::visit([&](auto member) { return !(self().*member == other->*member); }, f);
            if (differs) return true;
        }
        return false;
    }

private:
    const R& self() const { return static_cast<const R&>(*this); }
    R& self() { return static_cast<R&>(*this); }

    template <class T>
    static T read(TVQRowReader& reader, int nr) {
        if constexpr (std::is_same_v<T, int>) {
            return reader.ReadI(nr);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return reader.ReadS(nr);
        } else if constexpr (std::is_same_v<T, bool>) {
            return reader.ReadB(nr);
        } else {
            return R::Class().KindByNr(nr) == 4 ? reader.ReadD(nr) : reader.ReadR(nr);
        }
    }

    // The field of column i when the column has the value kind asked for.
    template <class T>
    T R::*field(int i, int kind) const {
        const auto& fields = R::FieldTable();
        if (i < 1 || i > static_cast<int>(fields.size())) return nullptr;
        if (R::Class().KindByNr(i) != kind) return nullptr;
        auto* member = std::get_if<T R::*>(&fields[static_cast<std::size_t>(i - 1)]);
        return member ? *member : nullptr;
    }
    template <class T>
    T get(int i, int kind, T fallback) const {
        auto member = field<T>(i, kind);
        return member ? self().*member : fallback;
    }
    template <class T>
    void set(int i, int kind, const T& v) {
        if (auto member = field<T>(i, kind)) self().*member = v;
    }
};

}  // namespace vq
