// The grid's keys, mouse and focus.
#include "platform/widgets/grid/DBGridInterno.h"

namespace kstr {

int CodigoTecla(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return k < 128 ? k : 0;
    }
}


// ---- keys, mouse, focus

void DBGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (editando_ && editor_) editor_->setFocus();
    else if (PanelGrid* p = PanelDeColumna(col_)) p->setFocus();
    else if (!paneles_.empty()) paneles_.back()->setFocus();
}

bool DBGrid::eventFilter(QObject* o, QEvent* e) {
    // Nothing a handler or the source throws may cross the event loop.
    try {
        return Filtra(o, e);
    } catch (const ErrorVB& x) {
        FallaEvento(x);
    } catch (const std::exception& x) {
        FallaEvento(ErrorVB(err::SinNumero, QString::fromUtf8(x.what()), "kstr"));
    }
    return true;
}

// The grid's own message: number ".- " description, as a warning.
void DBGrid::FallaEvento(const ErrorVB& e) {
    const QString texto = QString::number(e.Numero()) + ".- " + e.Descripcion();
    if (interaccion_) {
        interaccion_->Mensaje(texto, mb::Exclamation);
    } else {
        InteraccionQt q;
        q.Mensaje(texto, mb::Exclamation);
    }
}

bool DBGrid::Filtra(QObject* o, QEvent* e) {
    PanelGrid* panel = nullptr;
    bool esVista = false;
    for (PanelGrid* p : paneles_) {
        if (o == p) panel = p;
        if (o == p->viewport()) {
            panel = p;
            esVista = true;
        }
    }
    const bool esEditor = editor_ && o == editor_;
    switch (e->type()) {
    case QEvent::FocusOut:
        if (esEditor) {
            // Focus going elsewhere in the window ends the edit, as a move would.
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            QWidget* nuevo = QApplication::focusWidget();
            if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && nuevo && !isAncestorOf(nuevo) &&
                nuevo->window() == window()) {
                saliendo_ = true;
                ConfirmaEdicion();
                saliendo_ = false;
            }
        }
        break;
    case QEvent::ShortcutOverride:
        if ((panel && !esVista) || esEditor) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!(k->modifiers() & Qt::AltModifier)) {
                e->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        if ((panel && !esVista) || esEditor) return Tecla(static_cast<QKeyEvent*>(e));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (esVista) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QModelIndex i = panel->indexAt(m->position().toPoint());
            if (!i.isValid()) return true;
            if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
                if (m->button() == Qt::LeftButton) ClicFila(i.row(), m->modifiers(), false);
                panel->setFocus();
                if (MueveA(i.row(), i.column()) && m->button() == Qt::LeftButton) {
                    if (EsCasilla(col_)) AlternaCasilla();
                    else if (e->type() == QEvent::MouseButtonDblClick) Edita();
                }
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (esVista) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (RatonArriba) {
                const QPoint g = panel->viewport()->mapTo(this, m->position().toPoint());
                RatonArriba(BotonVB(m->button()), EstadoShift(m->modifiers()), g.x() * TwipsPorPixel(),
                            g.y() * TwipsPorPixel());
                Sincroniza();
            }
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

bool DBGrid::Tecla(QKeyEvent* e) {
    if (!fuente_ || Columnas() == 0) return false;
    const int k = e->key();
    int codigo = CodigoTecla(k);
    if (TeclaAbajo) {
        TeclaAbajo(codigo, EstadoShift(e->modifiers()));
        Sincroniza();
        if (codigo == 0) return true;
    }
    const Qt::KeyboardModifiers mod = e->modifiers();
    const bool ctrl = mod & Qt::ControlModifier;
    const bool alt = mod & Qt::AltModifier;
    const QString txt = e->text();
    auto pulsada = [this](int c) {
        if (TeclaPulsada) {
            TeclaPulsada(c);
            Sincroniza();
        }
        return c;
    };
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (editando_) {
        if (enter) {
            if (pulsada(13) == 0) return true;
            if (ConfirmaEdicion()) MueveTrasEnter();
            return true;
        }
        if (k == Qt::Key_Escape) {
            if (pulsada(27) == 0) return true;
            CancelaEdicion();
            return true;
        }
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Tab ||
            k == Qt::Key_Backtab) {
            Navega(k, mod);
            return true;
        }
        if (k == Qt::Key_F4 || (alt && k == Qt::Key_Down)) {
            AbreLista();
            return true;
        }
        if (k == Qt::Key_Backspace) return pulsada(8) == 0;
        if (!txt.isEmpty() && txt[0].isPrint() && !ctrl) {
            const int original = txt[0].unicode();
            const int c = pulsada(original);
            if (c == 0 || !editando_) return true;
            if (EnFilaNueva() && !CreaFilaNueva()) return true;
            if (c != original) {
                editor_->insert(QString(QChar(c)));
                modificado_ = true;
                valorEdicion_ = editor_->text();
                return true;
            }
            return false;   // the editor takes the character
        }
        return false;       // caret keys, Delete, Home, End ... belong to the editor
    }
    switch (k) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Left:
    case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Tab: case Qt::Key_Backtab:
        if (alt && k == Qt::Key_Down) {
            if (Edita()) AbreLista();
            return true;
        }
        Navega(k, mod);
        return true;
    case Qt::Key_F2:
        Edita();
        return true;
    case Qt::Key_F4:
        if (Edita()) AbreLista();
        return true;
    case Qt::Key_Delete: {
        const QString vacio;
        IniciaEdicion(0, &vacio);
        return true;
    }
    case Qt::Key_Return: case Qt::Key_Enter:
        if (pulsada(13) != 0) MueveTrasEnter();
        return true;
    case Qt::Key_Escape:
        pulsada(27);
        return true;
    case Qt::Key_Backspace: {
        if (pulsada(8) == 0) return true;
        const QString vacio;
        IniciaEdicion(8, &vacio);
        return true;
    }
    default: break;
    }
    if (!txt.isEmpty() && txt[0].isPrint() && !ctrl) {
        const int c = pulsada(txt[0].unicode());
        if (c == 0) return true;
        const QString t = QString(QChar(c));
        IniciaEdicion(c, &t);
        return true;
    }
    return true;
}

bool DBGrid::Navega(int k, Qt::KeyboardModifiers m) {
    // Rows but none current (QuitaFilaActual): a move key makes the first one current.
    if (fila_ < 0) return Ultima() >= 0 && MueveA(0, col_);
    const std::vector<int> orden = ColumnasMostradas();
    // Rows not yet read lie beyond the last one known; MueveA reads up to the target.
    const int ultima = fuente_->HayMasFilas() ? std::numeric_limits<int>::max() / 2 : Ultima();
    int fila = fila_, col = col_;
    auto pos = std::find(orden.begin(), orden.end(), col_);
    const int ip = pos == orden.end() ? -1 : int(pos - orden.begin());
    const bool ctrl = m & Qt::ControlModifier;
    const int pagina = std::max(1, FilasVisibles() - 1);
    switch (k) {
    case Qt::Key_Up: fila = std::max(0, fila - 1); break;
    case Qt::Key_Down: fila = std::min(ultima, fila + 1); break;
    case Qt::Key_PageUp: fila = std::max(0, fila - pagina); break;
    case Qt::Key_PageDown: fila = std::min(ultima, fila + pagina); break;
    case Qt::Key_Home:
        if (ctrl) fila = 0;
        else if (!orden.empty()) col = orden.front();
        break;
    case Qt::Key_End:
        if (ctrl) {
            TraeHasta(std::numeric_limits<int>::max() - 1);
            fila = std::max(0, filasModelo_ - 1);
        } else if (!orden.empty()) {
            col = orden.back();
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        if (orden.empty()) break;
        if (ip > 0) col = orden[size_t(ip - 1)];
        else if (ip < 0) col = orden.front();
        else if (k == Qt::Key_Backtab && fila > 0) {
            --fila;
            col = orden.back();
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        if (orden.empty()) break;
        if (ip >= 0 && ip + 1 < int(orden.size())) col = orden[size_t(ip + 1)];
        else if (ip < 0) col = orden.front();
        else if (k == Qt::Key_Tab && fila < ultima) {
            ++fila;
            col = orden.front();
        }
        break;
    default: break;
    }
    return MueveA(fila, col);
}

void DBGrid::MueveTrasEnter() {
    if (trasEnter_ == TrasEnter::Derecha) Navega(Qt::Key_Right, {});
    else if (trasEnter_ == TrasEnter::Abajo) Navega(Qt::Key_Down, {});
}

}  // namespace kstr
