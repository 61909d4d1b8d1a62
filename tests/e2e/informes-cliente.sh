#!/usr/bin/env bash
# The customer reports of the Brevia profile on a real display. With the profile on, the
# reports menu holds the customer entries: the tonnage report of a typed week (Return is
# Preparar) shows its table in the preview, whose print button writes every page into a PDF
# where pdftotext -layout finds the column titles and the total; then the compliance indices
# and the pallet list of the open sample sheet the same way. With the profile off the entries
# are absent.
# usage: informes-cliente.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"

# The profile, the customer calendar (weeks from Saturday, week 1 holding 1 January) and the
# tonnage sheet TONELAJE/TONELAJE/TONELAJE with a value in the first week of 2024.
brevia() {
  sed -i 's/^PerfilCliente=.*/PerfilCliente=Brevia\r/' "$E2E_PLANTA/ZUL/KTInstal.ZUL"
  local conf datos cat="$E2E_PLANTA/KSTR2012.MDB"
  conf=$E2E_PLANTA datos=$E2E_PLANTA   # the folders the first start writes into KTDirec.ZUL
  [ -e "$datos/F1/M1/P1.mdb" ] || e2e_falla "no sample sheet in $datos"
  mkdir -p "$conf/Brevia"
  /usr/bin/python3 - "$conf/Brevia/ROL.TXT" <<'FIN'
import sys, datetime as dt
def inicio(a):
    d = dt.date(a, 1, 1)
    return d - dt.timedelta(days=(d.weekday() - 5) % 7)
sem = []
hoy = dt.date.today().year
for a in range(2023, hoy + 2):
    d, n = inicio(a), 1
    while d < inicio(a + 1):
        sem.append((a, (d + dt.timedelta(days=6)).month, n, d, d + dt.timedelta(days=6)))
        d += dt.timedelta(days=7); n += 1
def pri(a, m): return min(s[3] for s in sem if s[0] == a and s[1] >= m)
def ult(a, m): return max(s[4] for s in sem if s[0] == a and s[1] <= m)
f = lambda d: '%d/%02d/%d' % (d.day, d.month, d.year)
with open(sys.argv[1], 'w', newline='\r\n') as o:
    for a, m, n, i, e in sem:
        q = (m - 1) // 3 * 3 + 1
        o.write(','.join([str(a), str(m), str(n), f(i), f(e), f(pri(a, m)), f(ult(a, m)), f(pri(a, q)),
                          f(ult(a, q + 2)), f(pri(a, 1)), f(ult(a, 12))]) + '\n')
FIN
  e2e_sql "$cat" "INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('TONELAJE', 'Toneladas');
    INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('TONELAJE', 'TONELAJE');
    INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('TONELAJE', 'TONELAJE');
    INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES ('TP1', 'Toneladas de P1', 't');
    INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('TONELAJE', 'TP1', 1, 1);
    INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPFORMU) VALUES ('***', '***', 'TP1', 'V', 'P1')"
  mkdir -p "$datos/TONELAJE/TONELAJE"
  cp "$datos/F1/M1/P1.mdb" "$datos/TONELAJE/TONELAJE/TONELAJE.mdb"
  e2e_sql "$datos/TONELAJE/TONELAJE/TONELAJE.mdb" "DROP TABLE Datos;
    CREATE TABLE [Datos] ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT,
      [OPERADOR] TEXT(10), [BITACORA] MEMO, [FLAGS] SMALLINT, [TP1] DOUBLE);
    INSERT INTO Datos (FECHA, TURNO, OPERADOR, TP1) VALUES ('2024-01-02 07:00:00', 1, 'ANA', 1234.5)"
}

# The open menu of the main window's bar, and its height.
id_menu() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -e _POPUP_MENU -e _DROPDOWN_MENU; then
      echo "$w"
      return
    fi
  done
  # Opened a second time, the menu's window no longer says it is one (see e2e_menu_letra).
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && { echo "$w"; return; }
  done
}
alto_menu() { xwininfo -id "$(id_menu)" | awk '/Height:/ {print $2}'; }
# Clicks the entry Y pixels below the top of the reports menu (the entries above the customer
# ones are all there, enabled or not, so their place is fixed).
entrada_reportes() {
  e2e_abre_menu 3 e2e_menu_abierto
  E2E_VENTANA=$(id_menu)
  e2e_clic_en 60 "$1"
}
menu_reportes() {
  e2e_abre_menu 3 e2e_menu_abierto
  e2e_foto "$1"
  alto=$(alto_menu)
  e2e_tecla Escape Escape
  e2e_espera "the menu to close" e2e_principal_con_foco
}

e2e_entra_admin brevia
e2e_abre_hoja_muestra
menu_reportes menu-con-perfil
con=$alto
# Runs the report window of the entry Y pixels down the Reportes menu (the third menu) titled TITULO; KEYS are
# typed into it first. The preview prints into NAME.pdf; its text is left in $texto.
informe() {
  local y="$1" titulo="$2" nombre="$3"; shift 3
  entrada_reportes "$y"
  e2e_espera_ventana "^$titulo\$"
  local w=$E2E_VENTANA
  e2e_foto "$nombre-ventana"
  [ $# -eq 0 ] || "$@"
  e2e_tecla Return                  # Preparar is the default button
  if [ -n "${aviso:-}" ]; then          # the tonnage warnings, one line each
    e2e_mensaje
    e2e_tecla Return
  fi
  e2e_espera_otra "^$titulo\$" "$w"
  local vista=$E2E_VENTANA
  e2e_espera "the preview to settle" e2e_ociosa
  e2e_sin_mensajes
  e2e_foto "$nombre-vista"
  local pdf="$E2E_RAIZ/$nombre.pdf"
  E2E_VENTANA=$vista
  e2e_clic_en 60 226               # Imprime, "Todo" ticked
  e2e_espera_otra "^$titulo\$" "$w" "$vista"
  e2e_tecla ctrl+a
  e2e_teclea "$pdf"
  e2e_tecla Return
  e2e_espera_archivo "$pdf"
  e2e_espera "the preview to settle" e2e_ociosa
  texto=$(pdftotext -layout "$pdf" - 2>/dev/null)
  printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/$nombre.txt"
  xdotool windowactivate --sync "$vista" key alt+F4
  e2e_espera_sin_ventana_id "$vista"
  E2E_VENTANA=$w
  e2e_tecla Escape
  e2e_espera_sin_ventana_id "$w"
  e2e_espera "the main window" e2e_principal
}

semana() {
  e2e_tecla ctrl+a
  e2e_teclea "2024"
  e2e_tecla Tab ctrl+a
  e2e_teclea "1"
}
informe 188 "Reporte de Tonelaje" tonelaje semana
# Page 1A holds the first three periods, page 1B the quarter and the year.
grep -qE "Semanal +Semanal-1 +Mensual" <<<"$texto" || e2e_falla "no column titles: $texto"
grep -qE "Trimestral +Anual" <<<"$texto" || e2e_falla "no column titles of page 1B: $texto"
grep -qE "TP1 +Toneladas de P1 +1234\.500 +\. +1234\.500" <<<"$texto" || e2e_falla "no tonnage line: $texto"
grep -qE "Total +1234\.500 +0\.000 +1234\.500" <<<"$texto" || e2e_falla "no total line: $texto"
e2e_log "ok: the tonnage report"

# The sample sheet's weeks have samples and no tonnage: the warnings come first.
aviso=1 informe 254 "Indices de Cumplimiento" indices
grep -qE "Semanal +Semanal-1 +Mensual" <<<"$texto" || e2e_falla "no index titles: $texto"
grep -qE "Indice Global" <<<"$texto" || e2e_falla "no global index: $texto"
e2e_log "ok: the compliance indices"

informe 210 "Disposición de Tarimas" tarimas
grep -qE "Ordenadas por SSCC" <<<"$texto" || e2e_falla "no order head: $texto"
# Yesterday has no samples on the sample sheet: the head and the count 0 (spaced out by the
# template the count stands under).
grep -qE "^ *0 +R ?e ?g ?i ?s ?t ?r ?o ?s" <<<"$texto" || e2e_falla "no count: $texto"
e2e_log "ok: the pallet list"
e2e_cierra

# ---- the profile off: the customer entries are absent from the reports menu
sed -i 's/^PerfilCliente=.*/PerfilCliente=\r/' "$E2E_PLANTA/ZUL/KTInstal.ZUL"
e2e_arranca "$E2E_PLANTA"
e2e_espera_ventana '^ADMIN$'
e2e_teclea "$E2E_CLAVE"
e2e_tecla Return
e2e_espera_sin_ventana '^ADMIN$'
e2e_abre_hoja_muestra
menu_reportes menu-sin-perfil
[ -n "$con" ] && [ -n "$alto" ] && [ "$alto" -lt "$con" ] || e2e_falla "the reports menu is $alto high without the profile, $con with it"
e2e_log "ok: without the profile the reports menu is shorter ($alto < $con)"
e2e_cierra
e2e_fin
