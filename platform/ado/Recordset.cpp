#include "platform/ado/Recordset.h"

#include "platform/ado/Criterio.h"
#include "platform/ado/Error.h"
#include "platform/ado/Fecha.h"
#include "platform/ado/Filas.h"
#include "platform/ado/Motor.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace kstr::ado {

using detalle::ColumnaResultado;

struct Recordset::Datos {
    std::shared_ptr<detalle::Motor> motor;
    Proveedor proveedor = Proveedor::Ninguno;
    QString sql;
    QVariantList params;
    ConsultasCola colaConsultas;
    std::vector<ColumnaResultado> cols;
    int n = 0;
    std::unique_ptr<detalle::Cursor> cursor;
    detalle::Filas celdas;
    std::vector<uint8_t> borrada;
    long filas = 0, borradas = 0;
    long conteo = -1;
    // The tail: with the reversed query the last rows are read backwards from the end, so
    // they are reached without reading the rows before them. While either statement is
    // still reading, rows [0, filas) and [total - cola, total) are held.
    std::unique_ptr<detalle::Cursor> inverso;
    long total = -1;
    long cola = 0;
    unsigned version = 0;    // rows added or deleted
    unsigned cambios = 0;    // values of held rows replaced
    QHash<QString, int> indice;     // upper-case names
    QHash<QString, int> exacto;     // names as the query gives them, where that finds the same
    QString tabla;              // base table when updatable
    std::vector<int> clave;     // select columns of its primary key (all present), else empty

    bool Leyendo() const { return cursor || inverso; }
    bool Tiene(long f) const { return f >= 0 && (f < filas || (inverso && f >= total - cola && f < total)); }
    std::vector<QVariant> Fila(long f) const {
        std::vector<QVariant> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[size_t(i)] = celdas.Valor(f, i);
        return v;
    }
    void Agrega(const std::vector<QVariant>& v) {
        detalle::EscritorFila e = celdas.Reserva(filas);
        for (int i = 0; i < n; ++i) e.Variante(i, v[size_t(i)]);
        borrada.push_back(0);
        ++filas;
    }
    void Reemplaza(long f, const std::vector<QVariant>& v) {
        for (int i = 0; i < n; ++i) celdas.Pon(f, i, v[size_t(i)]);
        ++cambios;
    }

    // Head and tail have met: every row is held. Rows the two statements disagreed about
    // (never expected of one snapshot) stay as deleted rows.
    void Une() {
        cursor.reset();
        inverso.reset();
        for (long f = filas; f < total - cola; ++f) {
            detalle::EscritorFila e = celdas.Reserva(f);
            for (int i = 0; i < n; ++i) e.Nulo(i);
            borrada[size_t(f)] = 1;
            ++borradas;
        }
        if (total > filas) filas = total;
        cola = 0;
    }
    void PasoAtras() {
        const long f = total - cola - 1;
        if (f < filas) {
            Une();
            return;
        }
        detalle::EscritorFila destino = celdas.Reserva(f);
        bool hay;
        try {
            hay = inverso->SiguienteFila(destino);
        } catch (...) {
            for (int i = 0; i < n; ++i) destino.Nulo(i);
            Une();
            throw;
        }
        if (!hay) {
            for (int i = 0; i < n; ++i) destino.Nulo(i);
            Une();
            return;
        }
        if (++cola + filas >= total) Une();
    }

    // A row that failed half way is left in its page unread and overwritten by the next one.
    bool Trae(long fila) {
        if (Tiene(fila)) return true;
        // Nearer the tail than the head: read backwards.
        if (inverso && fila > filas && fila < total && total - cola - fila < fila - filas) {
            while (inverso && !Tiene(fila)) PasoAtras();
            return Tiene(fila);
        }
        while (filas <= fila && cursor) {
            detalle::EscritorFila destino = celdas.Reserva(filas);
            bool hay;
            try {
                hay = cursor->SiguienteFila(destino);
            } catch (...) {
                cursor.reset();
                if (inverso) Une();
                throw;
            }
            if (hay) {
                if (size_t(filas) >= borrada.size()) borrada.push_back(0);
                ++filas;
                if (inverso && filas + cola >= total) Une();
            } else {
                cursor.reset();
                if (inverso) Une();
            }
        }
        return Tiene(fila);
    }
    void TraeTodo() { Trae(std::numeric_limits<long>::max() - 1); }

    QString Cita(const QString& nombre) const {
        if (proveedor == Proveedor::Informix) return nombre;
        return "[" + nombre + "]";
    }
};

namespace {

[[noreturn]] void SinFila() {
    Lanza(err::SinFilaActual,
          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
}

bool Nulo(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

QVariant Convierte(const QVariant& v, const ColumnaResultado& c) {
    if (Nulo(v)) return {};
    auto mal = [&] {
        Lanza(err::ConversionValor, "Data type conversion error (field '" + c.nombre + "').");
    };
    switch (c.tipo) {
    case adDouble:
    case adSingle: {
        if (v.typeId() == QMetaType::QString) {
            bool ok;
            double d = v.toString().trimmed().toDouble(&ok);
            if (!ok) mal();
            return d;
        }
        bool ok;
        double d = v.toDouble(&ok);
        if (!ok) mal();
        return d;
    }
    case adSmallInt:
    case adInteger:
    case adBigInt: {
        bool ok;
        double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) mal();
        qlonglong i = qlonglong(std::nearbyint(d));
        if (c.tipo == adSmallInt && (i < -32768 || i > 32767)) mal();
        if (c.tipo == adInteger && (i < INT32_MIN || i > INT32_MAX)) mal();
        if (c.tipo == adBigInt) return i;
        return int(i);
    }
    case adBoolean:
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toLower();
            if (s == "true" || s == "-1" || s == "1" || s == "yes") return true;
            if (s == "false" || s == "0" || s == "no") return false;
            mal();
        }
        return v.toBool();
    case adDate: {
        if (v.typeId() == QMetaType::QDateTime) return v;
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            QDateTime d = FechaDeTexto(v.toString());
            if (!d.isValid()) mal();
            return d;
        }
        bool ok;
        double s = v.toDouble(&ok);
        if (!ok) mal();
        return FechaDeSerie(s);
    }
    case adLongVarBinary: return v.toByteArray();
    default: {
        QString s = v.typeId() == QMetaType::QDateTime ? TextoFecha(v.toDateTime()) : v.toString();
        if (c.tamano > 0 && s.size() > c.tamano)
            Lanza(err::CampoPequeno, "The field is too small to accept the amount of data you attempted to add (field '" +
                                         c.nombre + "', " + QString::number(c.tamano) + " characters).");
        return s;
    }
    }
}

}  // namespace

// Field --------------------------------------------------------------------------------------

QString Field::Name() const { return rs_->d_->cols[size_t(i_)].nombre; }
Tipo Field::Type() const { return rs_->d_->cols[size_t(i_)].tipo; }
int Field::DefinedSize() const { return rs_->d_->cols[size_t(i_)].tamano; }
bool Field::AutoIncrement() const { return rs_->d_->cols[size_t(i_)].autoIncremento; }
QVariant Field::Value() const { return rs_->Value(i_); }
bool Field::IsNull() const { return Nulo(rs_->Value(i_)); }
QVariant Field::OriginalValue() const {
    rs_->RequiereFila();
    return rs_->Celda(rs_->FilaDe(rs_->pos_), i_);
}
void Field::SetValue(const QVariant& v) { rs_->Escribe(i_, v); }

// Recordset ----------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

void Recordset::Requiere() const {
    if (!d_) Lanza(err::ObjetoCerrado, "Operation is not allowed when the object is closed.");
}

void Recordset::RequiereFila() const {
    Requiere();
    if (modo_ == adEditAdd) return;
    if (eof_ || bof_ || sobreBorrada_) SinFila();
    if (d_->borrada[size_t(FilaDe(pos_))])
        Lanza(err::FilaNoEncontrada, "Row handle refers to a deleted row or a row marked for deletion.");
}

namespace {
std::shared_ptr<Recordset::Datos> AbreDatos(std::shared_ptr<detalle::Motor> motor, Proveedor proveedor,
                                            const QString& sql, const QVariantList& params,
                                            const ConsultasCola& cola = {}) {
    auto d = std::make_shared<Recordset::Datos>();
    d->motor = motor;
    d->proveedor = proveedor;
    d->sql = sql;
    d->params = params;
    d->colaConsultas = cola;
    d->cursor = motor->Abre(sql, params);
    d->cols = d->cursor->Columnas();
    d->n = int(d->cols.size());
    std::vector<Tipo> tipos;
    for (const auto& c : d->cols) tipos.push_back(c.tipo);
    d->celdas = detalle::Filas(std::move(tipos));
    for (int i = d->n - 1; i >= 0; --i) d->indice.insert(d->cols[size_t(i)].nombre.toUpper(), i);
    for (int i = 0; i < d->n; ++i) {
        const QString& nombre = d->cols[size_t(i)].nombre;
        const bool llano = nombre == nombre.trimmed() && !(nombre.startsWith('[') && nombre.endsWith(']'));
        if (llano && d->indice.value(nombre.toUpper()) == i && !d->exacto.contains(nombre)) d->exacto.insert(nombre, i);
    }

    // Updatable when every column that comes from a table comes from the same one.
    static const QRegularExpression agrupa(R"(\b(GROUP\s+BY|DISTINCT|UNION|INTERSECT|EXCEPT)\b)",
                                           QRegularExpression::CaseInsensitiveOption);
    QString tabla;
    bool una = true, alguna = false;
    for (const auto& c : d->cols) {
        if (c.tablaBase.isEmpty()) continue;
        if (!alguna) tabla = c.tablaBase, alguna = true;
        else if (c.tablaBase.compare(tabla, Qt::CaseInsensitive) != 0) una = false;
    }
    if (!alguna && d->n > 0) {
        static const QRegularExpression simple(
            R"(^\s*SELECT\s+.+?\s+FROM\s+\[?([A-Za-z_][\w]*)\]?\s*(?:$|WHERE\b|ORDER\b))",
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        auto m = simple.match(sql);
        if (m.hasMatch()) {
            tabla = m.captured(1);
            alguna = true;
            for (auto& c : d->cols)
                if (!c.nombre.contains('(')) c.tablaBase = tabla, c.columnaBase = c.nombre;
        }
    }
    if (alguna && una && !agrupa.match(sql).hasMatch()) {
        d->tabla = tabla;
        std::vector<InfoColumna> info;
        try {
            info = motor->Columnas(tabla);
        } catch (const ErrorVB&) {
        }
        std::vector<int> clave;
        bool completa = true, hayClave = false;
        for (const auto& ic : info) {
            for (auto& c : d->cols)
                if (c.columnaBase.compare(ic.nombre, Qt::CaseInsensitive) == 0 && !c.tablaBase.isEmpty()) {
                    c.autoIncremento = ic.autoIncremento;
                    if (c.tamano == 0 && ic.tamano > 0) c.tamano = ic.tamano;
                }
            if (!ic.clave) continue;
            hayClave = true;
            int idx = -1;
            for (int i = 0; i < d->n; ++i)
                if (d->cols[size_t(i)].columnaBase.compare(ic.nombre, Qt::CaseInsensitive) == 0) idx = i;
            if (idx < 0) completa = false;
            else clave.push_back(idx);
        }
        if (hayClave && completa) d->clave = clave;
    }
    return d;
}

// Once the first row is read (so one snapshot is open), the count and the reversed statement
// join it; without a first row or on an engine of separate snapshots nothing changes.
void AbreCola(Recordset::Datos& d) {
    if (d.colaConsultas.inversa.isEmpty() || d.colaConsultas.cuenta.isEmpty() || d.proveedor != Proveedor::Jet ||
        !d.cursor || d.filas == 0)
        return;
    long total = -1;
    {
        auto c = d.motor->Abre(d.colaConsultas.cuenta, d.params);
        QVariant v[1];
        if (c->Siguiente(v)) total = long(v[0].toLongLong());
    }
    if (total <= d.filas) return;
    d.inverso = d.motor->Abre(d.colaConsultas.inversa, d.params);
    if (d.inverso->Columnas().size() != d.cols.size()) {
        d.inverso.reset();
        return;
    }
    d.total = d.conteo = total;
    d.borrada.resize(size_t(total), 0);
}
}  // namespace

void Recordset::Open(const QString& sql, Connection& cnx, const QVariantList& params) {
    Open(sql, cnx, params, ConsultasCola{});
}

void Recordset::Open(const QString& sql, Connection& cnx, const QVariantList& params, const ConsultasCola& cola) {
    Close();
    auto motor = cnx.Motor();
    if (!motor) Lanza(err::ObjetoCerrado, "Operation is not allowed when the object is closed.");
    Adopta(AbreDatos(motor, cnx.Kind(), sql, params, cola));
}

void Recordset::Adopta(std::shared_ptr<Datos> d) {
    d->Trae(0);
    AbreCola(*d);
    d_ = std::move(d);
    OlvidaActual();
    version_ = d_->version;
    vistaExplicita_ = false;
    vista_.clear();
    modo_ = adEditNone;
    if (!filtro_.isEmpty() || !orden_.isEmpty()) ConstruyeVista();
    AlPrincipio();
}

void Recordset::AlPrincipio() {
    pos_ = 0;
    sobreBorrada_ = false;
    eof_ = bof_ = !HayPosicion(0);
}

void Recordset::Close() {
    d_.reset();
    OlvidaActual();
    vista_.clear();
    vistaExplicita_ = false;
    modo_ = adEditNone;
    buffer_.clear();
    cambiado_.clear();
    eof_ = bof_ = true;
    pos_ = 0;
    sobreBorrada_ = false;
}

int Recordset::State() const { return d_ ? adStateOpen : adStateClosed; }
const QString& Recordset::Source() const {
    Requiere();
    return d_->sql;
}

bool Recordset::Trae(long fila) const { return d_->Trae(fila); }

bool Recordset::HayPosicion(long pos) const {
    if (pos < 0) return false;
    if (vistaExplicita_) return pos < long(vista_.size());
    return Trae(pos);
}

long Recordset::FilaDe(long pos) const { return vistaExplicita_ ? vista_[size_t(pos)] : pos; }

long Recordset::TamanoVista() const {
    if (vistaExplicita_) return long(vista_.size());
    if (d_->inverso) return d_->total;
    d_->TraeTodo();
    return d_->filas;
}

QVariant Recordset::Celda(long fila, int col) const {
    d_->Trae(fila);
    return d_->celdas.Valor(fila, col);
}

void Recordset::NuevaActual(long fila) const {
    const size_t n = size_t(d_->n);
    if (actual_.size() != n) {
        actual_.assign(n, Ranura());
        for (size_t i = 0; i < n; ++i) actual_[i].tipo = d_->cols[i].tipo;
    }
    if (vuelta_ == std::numeric_limits<unsigned>::max()) {
        for (auto& r : actual_) r.vuelta = 0;
        vuelta_ = 0;
    }
    ApuntaActual(fila);
}

inline void Recordset::ApuntaActual(long fila) const {
    d_->Trae(fila);
    ++vuelta_;
    filaActual_ = fila;
    cambiosActual_ = d_->cambios;
    auto u = d_->celdas.Ubica(fila);
    celdasActual_ = u.celdas;
    clasesActual_ = u.clases;
}

const QVariant& Recordset::LeeActual(int col) const {
    Ranura& r = actual_[size_t(col)];
    auto forma = detalle::Filas::Forma(r.forma);
    d_->celdas.Lee({celdasActual_, clasesActual_}, filaActual_, col, r.tipo, r.valor, forma);
    r.forma = uint8_t(forma);
    r.vuelta = vuelta_;
    return r.valor;
}

inline const QVariant& Recordset::Actual(long fila, int col) const {
    if (fila != filaActual_ || cambiosActual_ != d_->cambios) NuevaActual(fila);
    const Ranura& r = actual_[size_t(col)];
    return r.vuelta == vuelta_ ? r.valor : LeeActual(col);
}

void Recordset::ConstruyeVista() {
    version_ = d_->version;
    if (filtro_.isEmpty() && orden_.isEmpty() && d_->borradas == 0) {
        vistaExplicita_ = false;
        vista_.clear();
        return;
    }
    d_->TraeTodo();
    auto col = [this](const QString& n) { return IndiceCampo(n); };
    Criterio c = Criterio::Analiza(filtro_, col);
    std::vector<ClaveOrden> orden = AnalizaOrden(orden_, col);
    std::vector<long> v;
    v.reserve(size_t(d_->filas));
    for (long f = 0; f < d_->filas; ++f)
        if (!d_->borrada[size_t(f)] && (c.Vacio() || c.Cumple([&](int i) { return Celda(f, i); }))) v.push_back(f);
    if (!orden.empty()) {
        // The sort keys built once, not at every comparison.
        std::vector<std::vector<QVariant>> claves(orden.size());
        for (size_t k = 0; k < orden.size(); ++k) {
            claves[k].resize(size_t(d_->filas));
            for (long f : v) claves[k][size_t(f)] = Celda(f, orden[k].columna);
        }
        std::stable_sort(v.begin(), v.end(), [&](long a, long b) {
            for (size_t k = 0; k < orden.size(); ++k) {
                int r = ComparaValores(claves[k][size_t(a)], claves[k][size_t(b)]);
                if (r != 0) return orden[k].descendente ? r > 0 : r < 0;
            }
            return false;
        });
    }
    vista_ = std::move(v);
    vistaExplicita_ = true;
}

void Recordset::Sincroniza() const {
    if (version_ == d_->version) return;
    auto* self = const_cast<Recordset*>(this);
    long fila = (!eof_ && !bof_ && HayPosicion(pos_)) ? FilaDe(pos_) : -1;
    self->ConstruyeVista();
    if (fila < 0) {
        if (eof_) self->pos_ = TamanoVista();
        return;
    }
    if (!vistaExplicita_) {
        self->pos_ = fila;
        return;
    }
    auto it = std::find(vista_.begin(), vista_.end(), fila);
    if (it != vista_.end()) self->pos_ = long(it - vista_.begin());
    else {  // deleted through a clone: stand on the row that took its place
        self->pos_ = long(std::lower_bound(vista_.begin(), vista_.end(), fila) - vista_.begin());
        self->sobreBorrada_ = true;
    }
}

void Recordset::GuardaSiEdita() {
    if (modo_ != adEditNone) Update();
}

bool Recordset::Eof() const {
    Requiere();
    return eof_;
}
bool Recordset::Bof() const {
    Requiere();
    return bof_;
}

void Recordset::MoveFirst() {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    AlPrincipio();
}

void Recordset::MoveLast() {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    sobreBorrada_ = false;
    long n = TamanoVista();
    pos_ = n - 1;
    eof_ = bof_ = n == 0;
    if (n == 0) pos_ = 0;
}

void Recordset::MoveNext() {
    // Forward on a plain view with nothing pending: what the steps below come to.
    Datos* d = d_.get();
    if (d && modo_ == adEditNone && version_ == d->version && !eof_ && !sobreBorrada_ && !vistaExplicita_) {
        ++pos_;
        bof_ = false;
        if (pos_ < d->filas || d->Trae(pos_)) return;
        eof_ = true;
        pos_ = TamanoVista();
        return;
    }
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    if (eof_) SinFila();
    if (sobreBorrada_) sobreBorrada_ = false;
    else ++pos_;
    bof_ = false;
    if (!HayPosicion(pos_)) {
        eof_ = true;
        pos_ = TamanoVista();
    }
}

void Recordset::MovePrevious() {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    if (bof_) SinFila();
    sobreBorrada_ = false;
    if (eof_) pos_ = TamanoVista();
    --pos_;
    eof_ = false;
    if (pos_ < 0) {
        bof_ = true;
        pos_ = -1;
        if (TamanoVista() == 0) eof_ = true, pos_ = 0;
    }
}

void Recordset::Move(long n) {
    Requiere();
    if (n == 0) {
        RequiereFila();
        return;
    }
    GuardaSiEdita();
    Sincroniza();
    long base = bof_ ? -1 : (eof_ ? TamanoVista() : pos_);
    if (sobreBorrada_ && n > 0) --base;
    sobreBorrada_ = false;
    long destino = base + n;
    if (destino < 0) {
        bof_ = true;
        eof_ = TamanoVista() == 0;
        pos_ = eof_ ? 0 : -1;
        return;
    }
    if (!HayPosicion(destino)) {
        eof_ = true;
        bof_ = TamanoVista() == 0;
        pos_ = TamanoVista();
        return;
    }
    pos_ = destino;
    eof_ = bof_ = false;
}

long Recordset::AbsolutePosition() const {
    Requiere();
    if (bof_) return adPosBOF;
    if (eof_) return adPosEOF;
    return pos_ + 1;
}

void Recordset::SetAbsolutePosition(long n) {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    if (n < 1 || !HayPosicion(n - 1)) Lanza(err::ArgumentoInvalido, "Position " + QString::number(n) + " is out of range.");
    sobreBorrada_ = false;
    pos_ = n - 1;
    eof_ = bof_ = false;
}

long Recordset::RecordCount() {
    Requiere();
    Sincroniza();
    if (vistaExplicita_) return long(vista_.size());
    if (!d_->Leyendo()) return d_->filas;
    if (d_->inverso) return d_->total;
    if (d_->conteo < 0) {
        try {
            auto c = d_->motor->Abre("SELECT count(*) FROM (" + d_->sql + ") kstr_cuenta", d_->params);
            QVariant v[1];
            if (c->Siguiente(v)) d_->conteo = long(v[0].toLongLong());
        } catch (const ErrorVB&) {
        }
        if (d_->conteo < 0) {
            d_->TraeTodo();
            return d_->filas;
        }
    }
    return d_->cursor ? std::max(d_->conteo, d_->filas) : d_->filas;
}

bool Recordset::TodoLeido() const { return d_ && !d_->Leyendo(); }

bool Recordset::ConteoConocido() const { return d_ && (vistaExplicita_ || !d_->Leyendo() || d_->inverso); }

QVariant Recordset::Bookmark() const {
    RequiereFila();
    return QVariant(qlonglong(FilaDe(pos_)));
}

void Recordset::SetBookmark(const QVariant& b) {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    bool ok;
    long fila = long(b.toLongLong(&ok));
    if (!ok || !Trae(fila) || d_->borrada[size_t(fila)]) Lanza(err::ArgumentoInvalido, "The bookmark is not valid.");
    if (vistaExplicita_) {
        auto it = std::find(vista_.begin(), vista_.end(), fila);
        if (it == vista_.end()) Lanza(err::ArgumentoInvalido, "The bookmark is not valid.");
        pos_ = long(it - vista_.begin());
    } else {
        pos_ = fila;
    }
    sobreBorrada_ = false;
    eof_ = bof_ = false;
}

int Recordset::FieldCount() const {
    Requiere();
    return d_->n;
}

int Recordset::IndiceCampo(const QString& nombre) const {
    if (!d_) return -1;
    // A name spelt as the query gives it needs no copy.
    auto e = d_->exacto.constFind(nombre);
    if (e != d_->exacto.constEnd()) return e.value();
    QString n = nombre.trimmed();
    if (n.startsWith('[') && n.endsWith(']')) n = n.mid(1, n.size() - 2);
    return d_->indice.value(n.toUpper(), -1);
}

Field Recordset::Fields(int i) {
    Requiere();
    if (i < 0 || i >= d_->n)
        LanzaSinColumna(err::ElementoNoEncontrado, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return Field(this, i);
}

Field Recordset::Fields(const QString& nombre) {
    Requiere();
    int i = IndiceCampo(nombre);
    if (i < 0)
        LanzaSinColumna(err::ElementoNoEncontrado,
              "Item cannot be found in the collection corresponding to the requested name or ordinal (" + nombre + ").");
    return Field(this, i);
}

const QVariant& Recordset::Value(int i) const {
    // A number of the row being read is written over the previous row's in place; nothing on
    // this road calls out, so it costs a few loads. Everything else takes the full road.
    const Datos* d = d_.get();
    if (d && modo_ == adEditNone && !eof_ && !bof_ && !sobreBorrada_ && unsigned(i) < unsigned(d->n)) {
        long fila = vistaExplicita_ ? vista_[size_t(pos_)] : pos_;
        if (d->borradas == 0 || !d->borrada[size_t(fila)]) {
            if (fila != filaActual_ || cambiosActual_ != d->cambios) {
                if (actual_.size() != size_t(d->n) || vuelta_ == std::numeric_limits<unsigned>::max())
                    return ValorLento(i);
                ApuntaActual(fila);
            }
            Ranura& r = actual_[size_t(i)];
            if (r.vuelta == vuelta_) return r.valor;
            if (!detalle::Filas::LeeEnSitio(celdasActual_, clasesActual_, i, r.tipo, r.valor, r.forma))
                return LeeActual(i);
            r.vuelta = vuelta_;
            return r.valor;
        }
    }
    return ValorLento(i);
}

const QVariant& Recordset::ValorLento(int i) const {
    // A row to read, not being edited: the checks below all pass.
    const Datos* d = d_.get();
    if (d && modo_ == adEditNone && !eof_ && !bof_ && !sobreBorrada_ && unsigned(i) < unsigned(d->n)) {
        long fila = vistaExplicita_ ? vista_[size_t(pos_)] : pos_;
        if (d->borradas == 0 || !d->borrada[size_t(fila)]) {
            return Actual(fila, i);
        }
    }
    Requiere();
    if (i < 0 || i >= d_->n)
        LanzaSinColumna(err::ElementoNoEncontrado, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    if (modo_ != adEditNone) return buffer_[size_t(i)];
    RequiereFila();
    return Actual(FilaDe(pos_), i);
}

const QVariant& Recordset::Value(const QString& nombre) const {
    int i = IndiceCampo(nombre);
    if (i < 0) {
        Requiere();
        LanzaSinColumna(err::ElementoNoEncontrado,
              "Item cannot be found in the collection corresponding to the requested name or ordinal (" + nombre + ").");
    }
    return Value(i);
}

void Recordset::SetValue(const QString& nombre, const QVariant& v) { Fields(nombre).SetValue(v); }

QVariant Recordset::ValorEn(long posicion, int columna) {
    Requiere();
    Sincroniza();
    if (columna < 0 || columna >= d_->n) return {};
    long p = posicion - 1;
    if (!HayPosicion(p)) return {};
    if (modo_ == adEditInProgress && p == pos_ && !eof_ && !bof_) return buffer_[size_t(columna)];
    return Celda(FilaDe(p), columna);
}

QVariant Recordset::BookmarkEn(long posicion) {
    Requiere();
    Sincroniza();
    const long p = posicion - 1;
    if (!HayPosicion(p)) return {};
    return QVariant(qlonglong(FilaDe(p)));
}

long Recordset::PosicionDe(const QVariant& b) {
    Requiere();
    Sincroniza();
    bool ok = false;
    const long fila = long(b.toLongLong(&ok));
    if (!ok || fila < 0 || !Trae(fila) || d_->borrada[size_t(fila)]) return adPosUnknown;
    if (!vistaExplicita_) return fila + 1;
    auto it = std::find(vista_.begin(), vista_.end(), fila);
    return it == vista_.end() ? adPosUnknown : long(it - vista_.begin()) + 1;
}

bool Recordset::Updatable() const { return d_ && !d_->tabla.isEmpty(); }
QString Recordset::TablaBase() const { return d_ ? d_->tabla : QString(); }

void Recordset::Escribe(int i, const QVariant& v) {
    Requiere();
    if (!Updatable()) Lanza(err::NoActualizable, "Current Recordset does not support updating.");
    const ColumnaResultado& c = d_->cols[size_t(i)];
    if (c.tablaBase.isEmpty()) Lanza(err::OperacionNoPermitida, "Field '" + c.nombre + "' cannot be updated.");
    QVariant valor = Convierte(v, c);
    if (modo_ == adEditNone) {
        RequiereFila();
        d_->TraeTodo();
        long f = FilaDe(pos_);
        buffer_ = d_->Fila(f);
        cambiado_.assign(size_t(d_->n), false);
        modo_ = adEditInProgress;
    }
    buffer_[size_t(i)] = valor;
    cambiado_[size_t(i)] = true;
}

void Recordset::AddNew() {
    Requiere();
    if (!Updatable()) Lanza(err::NoActualizable, "Current Recordset does not support updating.");
    GuardaSiEdita();
    d_->TraeTodo();
    buffer_.assign(size_t(d_->n), QVariant());
    cambiado_.assign(size_t(d_->n), false);
    modo_ = adEditAdd;
}

void Recordset::CancelUpdate() {
    Requiere();
    modo_ = adEditNone;
    buffer_.clear();
    cambiado_.clear();
}

namespace {
// Condition identifying one row by the given original values.
QString Condicion(const Recordset::Datos& d, const std::vector<int>& cols, const QVariant* original,
                  QVariantList& params) {
    QStringList partes;
    for (int i : cols) {
        const auto& c = d.cols[size_t(i)];
        if (Nulo(original[i])) partes << d.Cita(c.columnaBase) + " IS NULL";
        else {
            partes << d.Cita(c.columnaBase) + "=?";
            params << original[i];
        }
    }
    return partes.join(" AND ");
}
}  // namespace

void Recordset::Update() {
    Requiere();
    if (modo_ == adEditNone) return;
    Datos& d = *d_;
    const QString tabla = d.Cita(d.tabla);
    QStringList nombres;
    QVariantList valores;
    for (int i = 0; i < d.n; ++i)
        if (cambiado_[size_t(i)] && !d.cols[size_t(i)].tablaBase.isEmpty()) {
            nombres << d.Cita(d.cols[size_t(i)].columnaBase);
            valores << buffer_[size_t(i)];
        }
    if (modo_ == adEditInProgress) {
        long fila = FilaDe(pos_);
        if (nombres.isEmpty()) {
            CancelUpdate();
            return;
        }
        std::vector<int> claves = d.clave;
        if (claves.empty())
            for (int i = 0; i < d.n; ++i)
                if (!d.cols[size_t(i)].tablaBase.isEmpty() && d.cols[size_t(i)].tipo != adLongVarBinary) claves.push_back(i);
        QVariantList params = valores;
        QString cond = Condicion(d, claves, d.Fila(fila).data(), params);
        QString fila1 = d.motor->ColumnaFila();
        QString sql = "UPDATE " + tabla + " SET " + nombres.join("=?, ") + "=? WHERE ";
        if (d.clave.empty() && !fila1.isEmpty())
            sql += fila1 + " IN (SELECT " + fila1 + " FROM " + tabla + " WHERE " + cond + " LIMIT 1)";
        else sql += cond;
        if (d.motor->Ejecuta(sql, params) == 0)
            Lanza(err::FilaNoEncontrada,
                  "Row cannot be located for updating. Some values may have been changed since it was last read.");
        d.Reemplaza(fila, buffer_);
        CancelUpdate();
        return;
    }
    // New row.
    QString sql = nombres.isEmpty()
                      ? "INSERT INTO " + tabla + " DEFAULT VALUES"
                      : "INSERT INTO " + tabla + " (" + nombres.join(", ") + ") VALUES (" +
                            QStringList(nombres.size(), "?").join(", ") + ")";
    d.motor->Ejecuta(sql, valores);
    std::vector<QVariant> nueva = buffer_;
    // Read the row back so that defaults and counters show.
    QStringList lista;
    for (const auto& c : d.cols) lista << (c.tablaBase.isEmpty() ? QString("NULL") : d.Cita(c.columnaBase));
    QString fila1 = d.motor->ColumnaFila();
    std::unique_ptr<detalle::Cursor> relee;
    if (!fila1.isEmpty()) {
        relee = d.motor->Abre("SELECT " + lista.join(", ") + " FROM " + tabla + " WHERE " + fila1 + "=?",
                              {d.motor->UltimoId()});
    } else if (!d.clave.empty()) {
        QVariantList p;
        QString cond = Condicion(d, d.clave, buffer_.data(), p);
        relee = d.motor->Abre("SELECT " + lista.join(", ") + " FROM " + tabla + " WHERE " + cond, p);
    }
    if (relee) {
        std::vector<QVariant> leida(size_t(d.n));
        if (relee->Siguiente(leida.data())) {
            for (int i = 0; i < d.n; ++i)
                if (!d.cols[size_t(i)].tablaBase.isEmpty()) nueva[size_t(i)] = leida[size_t(i)];
        }
    }
    d.Agrega(nueva);
    long fila = d.filas - 1;
    ++d.version;
    CancelUpdate();
    version_ = d.version;
    if (vistaExplicita_) {
        vista_.push_back(fila);
        pos_ = long(vista_.size()) - 1;
    } else {
        pos_ = fila;
    }
    sobreBorrada_ = false;
    eof_ = bof_ = false;
}

void Recordset::Delete() {
    Requiere();
    if (!Updatable()) Lanza(err::NoActualizable, "Current Recordset does not support updating.");
    if (modo_ == adEditAdd) {
        CancelUpdate();
        return;
    }
    CancelUpdate();
    Sincroniza();
    RequiereFila();
    d_->TraeTodo();
    Datos& d = *d_;
    long fila = FilaDe(pos_);
    std::vector<int> claves = d.clave;
    if (claves.empty())
        for (int i = 0; i < d.n; ++i)
            if (!d.cols[size_t(i)].tablaBase.isEmpty() && d.cols[size_t(i)].tipo != adLongVarBinary) claves.push_back(i);
    QVariantList params;
    QString cond = Condicion(d, claves, d.Fila(fila).data(), params);
    QString tabla = d.Cita(d.tabla);
    QString fila1 = d.motor->ColumnaFila();
    QString sql = "DELETE FROM " + tabla + " WHERE ";
    if (d.clave.empty() && !fila1.isEmpty())
        sql += fila1 + " IN (SELECT " + fila1 + " FROM " + tabla + " WHERE " + cond + " LIMIT 1)";
    else sql += cond;
    if (d.motor->Ejecuta(sql, params) == 0)
        Lanza(err::FilaNoEncontrada, "Row cannot be located for deleting. It may have been changed since it was last read.");
    d.borrada[size_t(fila)] = 1;
    ++d.borradas;
    ++d.version;
    long p = pos_;
    ConstruyeVista();
    pos_ = p;
    sobreBorrada_ = true;
}

void Recordset::Requery() {
    Requiere();
    GuardaSiEdita();
    // The old statement must end first, or the new one would read the same snapshot; clones
    // keep the old rows, so they get all of them.
    if (d_.use_count() > 1) d_->TraeTodo();
    else d_->cursor.reset(), d_->inverso.reset();
    Adopta(AbreDatos(d_->motor, d_->proveedor, d_->sql, d_->params, d_->colaConsultas));
}

Recordset Recordset::Clone() const {
    Requiere();
    Recordset r;
    r.d_ = d_;
    r.version_ = d_->version;
    r.ConstruyeVista();
    r.pos_ = 0;
    r.eof_ = r.bof_ = !r.HayPosicion(0);
    return r;
}

void Recordset::CambiaVista(QString& ajuste, const QString& valor) {
    Requiere();
    GuardaSiEdita();
    QString antes = ajuste;
    ajuste = valor.trimmed();
    try {
        ConstruyeVista();
    } catch (...) {
        ajuste = antes;
        ConstruyeVista();
        throw;
    }
    AlPrincipio();
}

void Recordset::SetFilter(const QString& criterio) { CambiaVista(filtro_, criterio); }

void Recordset::SetSort(const QString& orden) { CambiaVista(orden_, orden); }

bool Recordset::Find(const QString& criterio, long saltar, bool adelante) {
    Requiere();
    GuardaSiEdita();
    Sincroniza();
    Criterio c = Criterio::Analiza(criterio, [this](const QString& n) { return IndiceCampo(n); });
    auto cumple = [&](long p) {
        long f = FilaDe(p);
        return c.Cumple([&](int i) { return Celda(f, i); });
    };
    auto encontrada = [&](long p) {
        pos_ = p;
        eof_ = bof_ = sobreBorrada_ = false;
        return true;
    };
    if (adelante) {
        long p = bof_ ? 0 : (eof_ ? TamanoVista() : pos_);
        if (sobreBorrada_ && saltar > 0) --p;
        for (p += saltar; HayPosicion(p); ++p)
            if (p >= 0 && cumple(p)) return encontrada(p);
        pos_ = TamanoVista();
        eof_ = true;
        bof_ = pos_ == 0;
        sobreBorrada_ = false;
        return false;
    }
    long n = TamanoVista();
    long p = eof_ ? n - 1 : (bof_ ? -1 : pos_);
    for (p -= saltar; p >= 0 && p < n; --p)
        if (cumple(p)) return encontrada(p);
    bof_ = true;
    eof_ = n == 0;
    pos_ = eof_ ? 0 : -1;
    sobreBorrada_ = false;
    return false;
}

}  // namespace kstr::ado
