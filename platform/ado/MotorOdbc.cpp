#include "platform/ado/MotorOdbc.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DialectoServidor.h"
#include "platform/ado/Error.h"
#include "platform/ado/Fecha.h"

#include <QDateTime>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <deque>

namespace kstr::ado::detalle {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 16-bit wide characters expected");

QString DeW(const SQLWCHAR* s, qsizetype n = -1) {
    if (n < 0) {
        n = 0;
        while (s[n]) ++n;
    }
    return QString(reinterpret_cast<const QChar*>(s), n);
}

std::vector<SQLWCHAR> AW(const QString& s) {
    std::vector<SQLWCHAR> r(size_t(s.size()) + 1, 0);
    std::memcpy(r.data(), s.utf16(), size_t(s.size()) * sizeof(SQLWCHAR));
    return r;
}

// A keyword value, in braces only when it holds characters that would end or split it.
QString Llaves(const QString& v) {
    if (!v.contains(';') && !v.contains('{') && !v.contains('}') && v.trimmed() == v) return v;
    return "{" + QString(v).replace("}", "}}") + "}";
}

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

Tipo TipoOdbc(SQLSMALLINT t) {
    switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return adDouble;
    case SQL_REAL: return adSingle;
    case SQL_INTEGER: return adInteger;
    case SQL_SMALLINT:
    case SQL_TINYINT: return adSmallInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_BIT: return adBoolean;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_DATETIME: return adDate;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return adLongVarBinary;
    default: return adVarWChar;
    }
}

// Parameter buffers that must live until the statement has run.
struct Parametros {
    std::deque<std::vector<SQLWCHAR>> textos;
    std::deque<double> dobles;
    std::deque<SQLBIGINT> enteros;
    std::deque<SQL_TIMESTAMP_STRUCT> fechas;
    std::deque<QByteArray> binarios;
    std::deque<SQLLEN> largos;
};

class Sentencia {
public:
    Sentencia(const MotorOdbc* m) : m_(m) {
        if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, m->Dbc(), &h_))) m_->Falla(SQL_HANDLE_DBC, m->Dbc());
    }
    ~Sentencia() {
        if (h_) SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
    SQLHSTMT h() const { return h_; }
    void Ejecuta(const QString& sql, const QVariantList& params) {
        auto s = AW(sql);
        if (!Ok(SQLPrepareW(h_, s.data(), SQL_NTS))) m_->Falla(SQL_HANDLE_STMT, h_);
        for (int i = 0; i < params.size(); ++i) Vincula(SQLUSMALLINT(i + 1), params[i]);
        SQLRETURN r = SQLExecute(h_);
        if (!Ok(r) && r != SQL_NO_DATA) m_->Falla(SQL_HANDLE_STMT, h_);
    }
    void Falla() const { m_->Falla(SQL_HANDLE_STMT, h_); }

private:
    void Vincula(SQLUSMALLINT i, const QVariant& v) {
        SQLRETURN r;
        SQLLEN& ind = p_.largos.emplace_back(0);
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
            ind = SQL_NULL_DATA;
            r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &ind);
        } else
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::Long: {
                SQLBIGINT& e = p_.enteros.emplace_back(v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong());
                r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &e, 0, &ind);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                double& d = p_.dobles.emplace_back(v.toDouble());
                r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &d, 0, &ind);
                break;
            }
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                QDateTime d = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime().toLocalTime();
                SQL_TIMESTAMP_STRUCT& t = p_.fechas.emplace_back();
                t.year = SQLSMALLINT(d.date().year());
                t.month = SQLUSMALLINT(d.date().month());
                t.day = SQLUSMALLINT(d.date().day());
                t.hour = SQLUSMALLINT(d.time().hour());
                t.minute = SQLUSMALLINT(d.time().minute());
                t.second = SQLUSMALLINT(d.time().second());
                t.fraction = 0;
                r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &t, 0, &ind);
                break;
            }
            case QMetaType::QByteArray: {
                QByteArray& b = p_.binarios.emplace_back(v.toByteArray());
                ind = b.size();
                r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(std::max<qsizetype>(1, b.size())),
                                     0, b.data(), ind, &ind);
                break;
            }
            default: {
                QString s = v.toString();
                auto& w = p_.textos.emplace_back(AW(s));
                ind = SQLLEN(s.size() * sizeof(SQLWCHAR));
                r = SQLBindParameter(h_, i, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     SQLULEN(std::max<qsizetype>(1, s.size())), 0, w.data(), ind, &ind);
            }
            }
        if (!Ok(r)) m_->Falla(SQL_HANDLE_STMT, h_);
    }

    const MotorOdbc* m_;
    SQLHSTMT h_ = nullptr;
    Parametros p_;
};

class CursorOdbc : public Cursor {
public:
    CursorOdbc(const MotorOdbc* m, const QString& sql, const QVariantList& params) : s_(m) {
        s_.Ejecuta(sql, params);
        Describe();
    }
    explicit CursorOdbc(const MotorOdbc* m) : s_(m) {}
    Sentencia& S() { return s_; }
    void Describe() {
        SQLSMALLINT n = 0;
        SQLNumResultCols(s_.h(), &n);
        cols_.resize(size_t(n));
        tiposC_.resize(size_t(n));
        for (SQLUSMALLINT i = 1; i <= n; ++i) {
            SQLWCHAR nombre[256];
            SQLSMALLINT largo = 0, tipo = 0, dec = 0, nul = 0;
            SQLULEN tam = 0;
            SQLDescribeColW(s_.h(), i, nombre, 256, &largo, &tipo, &tam, &dec, &nul);
            ColumnaResultado& c = cols_[i - 1];
            c.nombre = DeW(nombre, std::min<SQLSMALLINT>(largo, 255));
            c.tipo = TipoOdbc(tipo);
            if (c.tipo == adVarWChar) c.tamano = tam > 0 && tam < 100000 ? int(tam) : 0;
            tiposC_[i - 1] = tipo;
            SQLWCHAR b[256];
            SQLSMALLINT bl = 0;
            if (Ok(SQLColAttributeW(s_.h(), i, SQL_DESC_BASE_TABLE_NAME, b, sizeof b, &bl, nullptr)))
                c.tablaBase = DeW(b, bl / SQLSMALLINT(sizeof(SQLWCHAR)));
            if (Ok(SQLColAttributeW(s_.h(), i, SQL_DESC_BASE_COLUMN_NAME, b, sizeof b, &bl, nullptr)))
                c.columnaBase = DeW(b, bl / SQLSMALLINT(sizeof(SQLWCHAR)));
            if (c.columnaBase.isEmpty() && !c.tablaBase.isEmpty()) c.columnaBase = c.nombre;
            SQLLEN auto_ = 0;
            if (Ok(SQLColAttributeW(s_.h(), i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &auto_)))
                c.autoIncremento = auto_ == SQL_TRUE;
        }
    }
    const std::vector<ColumnaResultado>& Columnas() const override { return cols_; }

    bool Siguiente(QVariant* d) override {
        if (fin_ || cols_.empty()) return false;
        SQLRETURN r = SQLFetch(s_.h());
        if (r == SQL_NO_DATA) {
            fin_ = true;
            return false;
        }
        if (!Ok(r)) {
            fin_ = true;
            s_.Falla();
        }
        for (size_t i = 0; i < cols_.size(); ++i) d[i] = Valor(SQLUSMALLINT(i + 1), cols_[i].tipo);
        return true;
    }

private:
    QVariant Valor(SQLUSMALLINT i, Tipo t) {
        SQLLEN ind = 0;
        switch (t) {
        case adDouble:
        case adSingle: {
            double v = 0;
            if (!Ok(SQLGetData(s_.h(), i, SQL_C_DOUBLE, &v, 0, &ind))) s_.Falla();
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(v);
        }
        case adSmallInt:
        case adInteger:
        case adBigInt:
        case adBoolean: {
            SQLBIGINT v = 0;
            if (!Ok(SQLGetData(s_.h(), i, SQL_C_SBIGINT, &v, 0, &ind))) s_.Falla();
            if (ind == SQL_NULL_DATA) return {};
            if (t == adBoolean) return QVariant(v != 0);
            if (t == adBigInt) return QVariant(qlonglong(v));
            return QVariant(int(v));
        }
        case adDate: {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!Ok(SQLGetData(s_.h(), i, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind))) s_.Falla();
            if (ind == SQL_NULL_DATA) return {};
            char b[24];
            std::snprintf(b, sizeof b, "%04d-%02u-%02u %02u:%02u:%02u", int(ts.year), unsigned(ts.month) % 100u,
                          unsigned(ts.day) % 100u, unsigned(ts.hour) % 100u, unsigned(ts.minute) % 100u,
                          unsigned(ts.second) % 100u);
            return FechaDeTexto(b, 19);
        }
        case adLongVarBinary: {
            QByteArray r;
            char b[4096];
            for (;;) {
                SQLRETURN rc = SQLGetData(s_.h(), i, SQL_C_BINARY, b, sizeof b, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!Ok(rc)) s_.Falla();
                if (ind == SQL_NULL_DATA) return {};
                qsizetype n = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof b)) ? qsizetype(sizeof b) : qsizetype(ind);
                r.append(b, n);
                if (rc == SQL_SUCCESS) break;
            }
            return r;
        }
        default: {
            QString r;
            SQLWCHAR b[1024];
            for (;;) {
                SQLRETURN rc = SQLGetData(s_.h(), i, SQL_C_WCHAR, b, sizeof b, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!Ok(rc)) s_.Falla();
                if (ind == SQL_NULL_DATA) return {};
                qsizetype cab = qsizetype(sizeof b / sizeof(SQLWCHAR)) - 1;
                qsizetype n = (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > cab) ? cab
                                                                                            : qsizetype(ind / SQLLEN(sizeof(SQLWCHAR)));
                r.append(DeW(b, n));
                if (rc == SQL_SUCCESS) break;
            }
            return r;
        }
        }
    }

    Sentencia s_;
    std::vector<ColumnaResultado> cols_;
    std::vector<SQLSMALLINT> tiposC_;
    bool fin_ = false;
};

// The catalog as the driver names it: on the SQLite driver a bare catalog name is the file of
// that name in the server's folder.
QString Catalogo(const QString& driver, const QString& servidor, const QString& catalogo) {
    if (!ControladorSqlite(driver)) return catalogo;
    const QString archivo = ArchivoCatalogoSqlite(servidor, catalogo);
    return archivo.isEmpty() ? catalogo : archivo;
}

}  // namespace

QString CadenaOdbc(Proveedor p, const QString& driver, const QString& cs) {
    if (p == Proveedor::Odbc) {
        // The driver manager's own string, without the provider's item.
        QStringList partes;
        for (const QString& parte : cs.split(';', Qt::SkipEmptyParts))
            if (!parte.trimmed().startsWith("Provider", Qt::CaseInsensitive)) partes << parte;
        return partes.join(';') + ";";
    }
    QString r = "DRIVER=" + Llaves(driver) + ";";
    auto item = [&](const char* n) { return ItemCadena(cs, QString::fromLatin1(n)); };
    QString uid = item("User ID"), pwd = item("Password");
    switch (p) {
    case Proveedor::SqlServer:
        r += "SERVER=" + Llaves(item("Data Source")) + ";DATABASE=" + Llaves(Catalogo(driver, item("Data Source"), item("Initial Catalog"))) + ";";
        break;
    case Proveedor::SqlAnywhere:
        r += "ENG=" + Llaves(item("ENG")) + ";DBN=" + Llaves(item("DBN")) + ";DATABASE=" + Llaves(Catalogo(driver, item("ENG"), item("DBN"))) +
             ";LINKS=" + Llaves(item("Links")) + ";";
        break;
    case Proveedor::Informix: {
        QString ds = item("Data Source");
        qsizetype arroba = ds.lastIndexOf('@');
        QString base = arroba < 0 ? ds : ds.left(arroba), servidor = arroba < 0 ? QString() : ds.mid(arroba + 1);
        r += "DATABASE=" + Llaves(base) + ";SERVER=" + Llaves(servidor) + ";";
        break;
    }
    default: break;
    }
    if (!uid.isEmpty()) r += "UID=" + Llaves(uid) + ";";
    if (!pwd.isEmpty()) r += "PWD=" + Llaves(pwd) + ";";
    return r;
}

MotorOdbc::MotorOdbc(Proveedor p, const QString& driver, const QString& cs) {
    clave_ = ItemCadena(cs, "Password");
    servidor_ = ItemCadena(cs, p == Proveedor::SqlAnywhere ? "ENG" : "Data Source");
    catalogo_ = ItemCadena(cs, p == Proveedor::SqlAnywhere ? "DBN" : "Initial Catalog");
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
        Lanza(err::ProveedorNoCarga, "The ODBC driver manager could not be started.", kFuenteOdbc);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) Falla(SQL_HANDLE_ENV, env_);
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    auto c = AW(CadenaOdbc(p, driver, cs));
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, c.data(), SQL_NTS, out, 1024, &outLen, SQL_DRIVER_NOPROMPT);
    std::fill(c.begin(), c.end(), 0);
    std::memset(out, 0, sizeof out);
    if (!Ok(r)) {
        try {
            Falla(SQL_HANDLE_DBC, dbc_);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            dbc_ = env_ = nullptr;
            throw;
        }
    }
    SQLWCHAR producto[256] = {0};
    SQLSMALLINT largoProducto = 0;
    if (Ok(SQLGetInfoW(dbc_, SQL_DBMS_NAME, producto, sizeof producto, &largoProducto)))
        motorServidor_ = MotorDeProducto(DeW(producto, std::min<SQLSMALLINT>(largoProducto / 2, 255)));
}

SentenciaAdaptada MotorOdbc::Adapta(const QString& sql, const QVariantList& params) const {
    SentenciaAdaptada a = AdaptaSentencia(motorServidor_, sql, servidor_);
    AvisaSentencia({catalogo_, sql, a.sql, params});
    return a;
}

MotorOdbc::~MotorOdbc() {
    if (dbc_) {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void MotorOdbc::Falla(short tipo, void* h) const {
    SQLWCHAR estado[6] = {0};
    SQLINTEGER nativo = 0;
    SQLWCHAR msg[1024] = {0};
    SQLSMALLINT largo = 0;
    QString sqlstate, texto;
    if (Ok(SQLGetDiagRecW(tipo, h, 1, estado, &nativo, msg, 1024, &largo))) {
        sqlstate = DeW(estado, 5);
        texto = DeW(msg, std::min<SQLSMALLINT>(largo, 1023));
    } else {
        texto = "ODBC call failed.";
    }
    if (!clave_.isEmpty()) texto.replace(clave_, "********");
    QString d = texto + " (SQLSTATE " + sqlstate + ")";
    if (sqlstate == "28000") Lanza(err::LoginRechazado, d, kFuenteOdbc);
    if (sqlstate.startsWith("IM") || texto.contains("Can't open lib")) Lanza(err::ProveedorNoCarga, d, kFuenteOdbc);
    if (sqlstate == "42S02" || texto.contains("no such table")) Lanza(err::ObjetoNoExiste, d, kFuenteOdbc);
    if (sqlstate == "42S22" || texto.contains("no such column")) LanzaSinColumna(err::FaltaParametro, d, kFuenteOdbc);
    if (sqlstate == "42000" || sqlstate == "37000" || texto.contains("syntax error")) Lanza(err::ErrorEnComando, d, kFuenteOdbc);
    if (sqlstate == "23000" || texto.contains("constraint")) Lanza(err::ValorDuplicado, d, kFuenteOdbc);
    if (sqlstate == "22018" || sqlstate == "22005") Lanza(err::TipoNoCoincide, d, kFuenteOdbc);
    if (sqlstate == "40001" || sqlstate == "HYT00" || texto.contains("locked")) Lanza(err::Bloqueado, d, kFuenteOdbc);
    Lanza(err::FalloNoEspecificado, d, kFuenteOdbc);
}

std::unique_ptr<Cursor> MotorOdbc::Abre(const QString& sql, const QVariantList& params) {
    const SentenciaAdaptada a = Adapta(sql, params);
    if (a.hecha) return std::make_unique<CursorOdbc>(this, QString("SELECT 1 WHERE 1 = 0"), QVariantList{});
    return std::make_unique<CursorOdbc>(this, a.sql, params);
}

long long MotorOdbc::Ejecuta(const QString& sql, const QVariantList& params) {
    const SentenciaAdaptada a = Adapta(sql, params);
    if (a.hecha) return 0;
    Sentencia s(this);
    s.Ejecuta(a.sql, params);
    SQLLEN n = 0;
    if (!Ok(SQLRowCount(s.h(), &n))) return 0;
    return n < 0 ? 0 : n;
}

void MotorOdbc::Inicia() {
    if (!Ok(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        Falla(SQL_HANDLE_DBC, dbc_);
}

void MotorOdbc::Confirma() {
    SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT);
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!Ok(r)) Falla(SQL_HANDLE_DBC, dbc_);
}

void MotorOdbc::Deshace() {
    SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!Ok(r)) Falla(SQL_HANDLE_DBC, dbc_);
}

QStringList MotorOdbc::Tablas() {
    CursorOdbc c(this);
    auto tipos = AW("TABLE,VIEW");
    if (!Ok(SQLTablesW(c.S().h(), nullptr, 0, nullptr, 0, nullptr, 0, tipos.data(), SQL_NTS))) c.S().Falla();
    c.Describe();
    QStringList r;
    std::vector<QVariant> v(c.Columnas().size());
    while (c.Siguiente(v.data()))
        if (v.size() > 2) r << v[2].toString();
    r.sort(Qt::CaseInsensitive);
    return r;
}

std::vector<InfoColumna> MotorOdbc::Columnas(const QString& tabla) {
    std::vector<InfoColumna> r;
    auto t = AW(tabla);
    {
        CursorOdbc c(this);
        if (!Ok(SQLColumnsW(c.S().h(), nullptr, 0, nullptr, 0, t.data(), SQL_NTS, nullptr, 0))) c.S().Falla();
        c.Describe();
        std::vector<QVariant> v(c.Columnas().size());
        while (c.Siguiente(v.data())) {
            if (v.size() < 13) break;
            InfoColumna i;
            i.nombre = v[3].toString();
            i.tipo = TipoOdbc(SQLSMALLINT(v[4].toInt()));
            i.declarado = v[5].toString();
            if (i.tipo == adVarWChar) i.tamano = v[6].toInt();
            i.requerido = v[10].toInt() == SQL_NO_NULLS;
            i.predeterminado = v[12];
            r.push_back(i);
        }
    }
    {
        CursorOdbc c(this);
        if (Ok(SQLPrimaryKeysW(c.S().h(), nullptr, 0, nullptr, 0, t.data(), SQL_NTS))) {
            c.Describe();
            std::vector<QVariant> v(c.Columnas().size());
            while (c.Siguiente(v.data()))
                if (v.size() > 3)
                    for (auto& i : r)
                        if (i.nombre.compare(v[3].toString(), Qt::CaseInsensitive) == 0) i.clave = true;
        }
    }
    return r;
}

}  // namespace kstr::ado::detalle
