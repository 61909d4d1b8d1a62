/*
 * Gives the upgrades one way to read an old database whatever its format. AbreFuenteLegado
 * recognises the format by the file's first sixteen bytes and returns the matching reader, one
 * over the database layer and one over mdbtools. Both hand rows one at a time to the caller's
 * function, so a table is never held whole in memory here.
 */
#include "converter/legacy/FuenteLegado.h"

#include "converter/schema/ConexionesKvert.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "platform/ado/Fecha.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include <mdbtools.h>

namespace kstr {

// Asks for the whole table list on each call, so a caller testing many names does better to keep
// the result of Tablas.
bool FuenteLegado::TieneTabla(const QString& tabla) {
    for (const QString& t : Tablas())
        if (t.compare(tabla, Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {

// An old database kept as a file of the embedded engine, read through the database layer.
// Reading writes nothing into the file (its journal mode is set when it is made).
class FuenteEmbebida : public FuenteLegado {
public:
    FuenteEmbebida(const QString& ruta, const QString& clave) : ruta_(ruta) { cnx_.Open(ConnStrJET(ruta, clave)); }
    const QString& Ruta() const override { return ruta_; }
    QStringList Tablas() override { return cnx_.Tablas(); }
    std::vector<ado::InfoColumna> Columnas(const QString& tabla) override { return cnx_.Columnas(tabla); }
    // The same list is cleared and refilled for each row, so `fila` must copy what it wants to
    // keep beyond its call. The brackets let a table name contain spaces or be a reserved word.
    void Filas(const QString& tabla, const std::function<void(const QVariantList&)>& fila) override {
        ado::Recordset rs;
        rs.Open("SELECT * FROM [" + tabla + "]", cnx_);
        const int n = rs.FieldCount();
        QVariantList v;
        for (; !rs.Eof(); rs.MoveNext()) {
            v.clear();
            for (int i = 0; i < n; ++i) v << rs.Value(i);
            fila(v);
        }
    }

private:
    QString ruta_;
    ado::Connection cnx_;
};

// An old Access (Jet) file read through mdbtools' library, opened read-only. Texts are asked
// of it as UTF-8; a date comes from the stored day count itself (the library's own date text
// goes wrong before 1900).
class FuenteJet : public FuenteLegado {
public:
    explicit FuenteJet(const QString& ruta) : ruta_(ruta) {
        mdb_ = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
        // A destructor does not run for an object whose constructor throws, so a handle that
        // opened but gave no catalog is closed here by hand.
        if (!mdb_ || !mdb_read_catalog(mdb_, MDB_TABLE)) {
            if (mdb_) mdb_close(mdb_);
            mdb_ = nullptr;
            throw ErrorVB(ado::err::FormatoNoReconocido,
                          "No se puede leer " + ruta + ": no es una base de datos que el convertidor lea.",
                          "AbreFuenteLegado");
        }
        // Limits what the library writes into a bound column; it must agree with the buffers of
        // `kBind` + 1 bytes made in Filas.
        mdb_set_bind_size(mdb_, kBind);
    }
    ~FuenteJet() override {
        if (mdb_) mdb_close(mdb_);
    }
    const QString& Ruta() const override { return ruta_; }

    QStringList Tablas() override {
        QStringList r;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            const QString n = QString::fromUtf8(e->object_name);
            // Both tests are needed to drop system tables: one goes by the catalog entry's flags,
            // the other by the name, as in MSysObjects.
            if (e->object_type == MDB_TABLE && !mdb_is_system_table(e) && !n.startsWith("MSys", Qt::CaseInsensitive))
                r << n;
        }
        return r;
    }

    std::vector<ado::InfoColumna> Columnas(const QString& tabla) override {
        std::vector<ado::InfoColumna> r;
        Tabla t(mdb_, tabla);
        if (!t.t) return r;
        for (unsigned i = 0; i < t.t->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t.t->columns, i));
            ado::InfoColumna x;
            x.nombre = QString::fromUtf8(c->name);
            x.tipo = Tipo(c->col_type);
            // A text column of 60 bytes is reported as 30 characters; other types report 0.
            x.tamano = c->col_type == MDB_TEXT ? c->col_size / 2 : 0;   // two bytes a character
            r.push_back(x);
        }
        return r;
    }

    // The order matters: the Tabla constructor reads the columns, then each is bound, then the
    // table is rewound and fetched. The library keeps the bound addresses, so `buf` and `largo`
    // must not be resized while rows are read. As in the other reader, the list given to `fila` is
    // reused for the next row.
    void Filas(const QString& tabla, const std::function<void(const QVariantList&)>& fila) override {
        Tabla t(mdb_, tabla);
        if (!t.t) throw ErrorVB(ado::err::ObjetoNoExiste, "La base de datos " + ruta_ + " no tiene la tabla " + tabla + ".");
        const unsigned n = t.t->num_cols;
        std::vector<QByteArray> buf(n, QByteArray(kBind + 1, '\0'));
        std::vector<int> largo(n, 0);
        // The byte arrays start as shared copies of one another; the non-const data() detaches
        // each, giving every column memory of its own. Library columns count from 1, hence i + 1.
        for (unsigned i = 0; i < n; ++i) mdb_bind_column(t.t, int(i + 1), buf[i].data(), &largo[i]);
        mdb_rewind_table(t.t);
        QVariantList v;
        while (mdb_fetch_row(t.t)) {
            v.clear();
            for (unsigned i = 0; i < n; ++i) {
                auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t.t->columns, i));
                // A length of zero passes as a null value. Yes/no columns are exempt because Jet
                // keeps them in the row's null bitmap, with no bytes of their own.
                if (c->cur_value_len == 0 && c->col_type != MDB_BOOL) {
                    v << QVariant();
                    continue;
                }
                const QString texto = QString::fromUtf8(buf[i].constData(), qsizetype(std::strlen(buf[i].constData())));
                switch (c->col_type) {
                case MDB_DATETIME:
                    // Read straight from the page buffer, which holds this row only until the next
                    // fetch. A stored date is an eight-byte double; any other length gives a null.
                    v << (c->cur_value_len == 8 ? QVariant(ado::FechaDeSerie(mdb_get_double(mdb_->pg_buf, c->cur_value_start)))
                                                : QVariant());
                    break;
                // The library can write a yes/no as a digit or as a word, so both forms are
                // accepted.
                case MDB_BOOL: v << QVariant(texto == "1" || texto.compare("true", Qt::CaseInsensitive) == 0); break;
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT: v << QVariant(texto.toLongLong()); break;
                case MDB_FLOAT:
                case MDB_DOUBLE:
                case MDB_MONEY:
                case MDB_NUMERIC: v << QVariant(texto.toDouble()); break;
                default: v << QVariant(texto);
                }
            }
            fila(v);
        }
    }

private:
    static constexpr int kBind = 65536;
    // Owns a table definition for one scope and frees it on every way out, an exception from
    // `fila` included. `t` is null when the table is not found, which callers check first. Keep it
    // a local: a copy would free the same definition twice.
    struct Tabla {
        MdbTableDef* t = nullptr;
        Tabla(MdbHandle* mdb, const QString& nombre) {
            QByteArray n = nombre.toUtf8();
            t = mdb_read_table_by_name(mdb, n.data(), MDB_TABLE);
            if (t) mdb_read_columns(t);
        }
        ~Tabla() {
            if (t) mdb_free_tabledef(t);
        }
    };
    // A Jet byte runs from 0 to 255 and fits the 16-bit integer it is mapped to. Text and the
    // types not listed come out as adVarWChar.
    static ado::Tipo Tipo(int mdbTipo) {
        switch (mdbTipo) {
        case MDB_BOOL: return ado::adBoolean;
        case MDB_BYTE:
        case MDB_INT: return ado::adSmallInt;
        case MDB_LONGINT: return ado::adInteger;
        case MDB_FLOAT: return ado::adSingle;
        case MDB_DOUBLE: return ado::adDouble;
        case MDB_MONEY: return ado::adDouble;
        case MDB_DATETIME: return ado::adDate;
        case MDB_MEMO: return ado::adLongVarWChar;
        default: return ado::adVarWChar;
        }
    }
    QString ruta_;
    MdbHandle* mdb_ = nullptr;
};

}  // namespace

// The file is opened under the name BuscaArchivo returns, while the errors quote the path the
// caller gave.
std::unique_ptr<FuenteLegado> AbreFuenteLegado(const QString& ruta, const QString& clave) {
    const QString r = BuscaArchivo(ruta);
    QFile f(r);
    if (!QFileInfo(r).isFile() || !f.open(QIODevice::ReadOnly))
        throw ErrorVB(err::ArchivoNoEncontrado, "No se encontró " + ruta, "AbreFuenteLegado");
    // Sixteen bytes settle both formats. The SQLite signature is fifteen characters plus its
    // closing zero, which the explicit length 16 takes in; "Standard Jet" fills bytes 4 to 15. A
    // shorter file matches neither and is refused, as is an .accdb, which reads "Standard ACE"
    // there.
    const QByteArray cabecera = f.read(16);
    f.close();
    if (cabecera == QByteArray("SQLite format 3", 16)) return std::make_unique<FuenteEmbebida>(r, clave);
    // A Jet file starts with its page header and the engine's name.
    if (cabecera.size() == 16 && cabecera.mid(4, 12) == QByteArray("Standard Jet")) return std::make_unique<FuenteJet>(r);
    throw ErrorVB(ado::err::FormatoNoReconocido, "No se puede leer " + ruta + ": no es una base de datos que el convertidor lea.",
                  "AbreFuenteLegado");
}

}  // namespace kstr
