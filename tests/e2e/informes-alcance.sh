#!/usr/bin/env bash
# The scope reports as a user runs them and as the command line runs them with no one there.
# With the sample sheet open, "Reportes", "Bitácoras": two machines chosen in the selection
# list by a click (the open sheet's machine is chosen already), the date window set in the data-range dialog, "Preparar": the desktop's opener
# (a recording xdg-open first on PATH) gets the page, which marks the bad values in colour (its
# picture drawn by headless Chromium), and the mail window opens; closing the report deletes
# the page. "Reportes", "Defectos" the same way. Then the program started with
# "RDEFECT,qa@example.test,D" on this display and "RBITACO,..." offscreen: each mails its page
# to the test server (aiosmtpd on 127.0.0.1), ends with status 0 and leaves no page; a scope
# without a format still mails the page with its head; refused mail and a missing
# configuration database end with a non-zero status and a line on standard error, no box.
# usage: informes-alcance.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"
APOYO="$(cd "$(dirname "$0")/../support" && pwd)"

e2e_inicio
# ---- the test mail server, and the desktop's opener that only notes what it was given
e2e_servidor_correo
e2e_abridor_grabador "$E2E_RAIZ/abiertos.txt"

ajustes() {
  e2e_correo_a "$E2E_PUERTO_CORREO"
  # Values outside the control and the specification limits of DIAM in the sample sheet.
  e2e_sql "$E2E_HOJA" "UPDATE Datos SET DIAM = DIAM + 5, BITACORA = 'fuera de especificación' WHERE N IN (3, 4)"
  # The same samples on machine M2, which only a scope of both machines reports.
  mkdir -p "$E2E_PLANTA/F1/M2" && cp "$E2E_HOJA" "$E2E_PLANTA/F1/M2/P1.mdb"
}

e2e_entra_admin ajustes
e2e_abre_hoja_muestra

informe() {   # informe LETRA TITULO NOMBRE [AÑADE]: the report of the Reportes menu entry LETRA
  local letra="$1" titulo="$2" nombre="$3" anade="${4:-}"
  : >"$E2E_RAIZ/abiertos.txt"
  e2e_menu_letra 3 "$letra"
  e2e_espera_ventana "^$titulo\$"
  local ventana=$E2E_VENTANA
  e2e_sin_mensajes
  e2e_foto "$nombre-ventana"
  # The machines' selection list: the first time it shows the open sheet's machine M1 chosen
  # and a click on the second row's selector adds M2; the next report offers both again.
  e2e_clic_en 67 81
  e2e_espera_ventana '^Selección de Máquinas$'
  e2e_foto "$nombre-maquinas"
  [ -z "$anade" ] || e2e_clic_en 16 79
  e2e_foto "$nombre-maquinas-elegidas"
  e2e_clic_en 448 398                 # "Aceptar"
  e2e_espera_sin_ventana '^Selección de Máquinas$'
  e2e_espera_ventana "^$titulo\$"
  # The data range: "Fecha y hora" on both sides, from two months ago to tomorrow (the sample
  # sheet's four weeks lie within).
  e2e_clic_en 190 40
  e2e_espera_ventana '^Selección de datos$'
  e2e_clic_en 30 70
  e2e_clic_en 325 70; e2e_tecla ctrl+a; e2e_teclea "$(date -d '-60 days' +%-d-%m-%Y) 00:00:00"
  e2e_clic_en 487 70
  e2e_clic_en 837 70; e2e_tecla ctrl+a; e2e_teclea "$(date -d '+1 day' +%-d-%m-%Y) 23:59:59"
  e2e_foto "$nombre-rango"
  e2e_clic_en 722 508                 # "Aceptar"
  e2e_espera_sin_ventana '^Selección de datos$'
  e2e_espera_ventana "^$titulo\$"
  e2e_sin_mensajes
  e2e_foto "$nombre-listo"
  e2e_clic_en 521 $(( $(xwininfo -id "$E2E_VENTANA" | awk '/Height:/ {print $2}') - 23 ))   # "Preparar"
  e2e_espera_ventana '^Enviar correo$'
  e2e_espera_archivo "$E2E_RAIZ/abiertos.txt"
  PAGINA=$(e2e_abierto_ultimo "$E2E_RAIZ/abiertos.txt")
  [[ "$(basename "$PAGINA")" =~ ^$titulo\_[0-9]{6}_[0-9]{6}\.HTM$ ]] || e2e_falla "the page's name: $PAGINA"
  [ "$(dirname "$PAGINA")" = "$E2E_PLANTA" ] || e2e_falla "the page is not in the data folder: $PAGINA"
  cp "$PAGINA" "$E2E_ARTEFACTOS/$nombre.htm"
  e2e_dibuja_pagina "$E2E_ARTEFACTOS/$nombre.htm" "$nombre-pagina"
  e2e_foto "$nombre-correo"
  e2e_tecla Escape
  e2e_espera_sin_ventana '^Enviar correo$'
  e2e_espera_ventana "^$titulo\$"
  e2e_tecla Escape
  e2e_espera_sin_ventana "^$titulo\$"
  e2e_espera "the page to be deleted" test ! -e "$PAGINA"
}

informe b 'Imprimir Bitácoras' bitacoras anade
pagina="$E2E_ARTEFACTOS/bitacoras.htm"
grep -q '<td class=rojo>1[45][.][0-9]*!</td>' "$pagina" || e2e_falla "the logbook page marks no value above its upper tolerance"
grep -q '<td>fuera de especificación</td>' "$pagina" || e2e_falla "the logbook page lacks the logbook text"
grep -q '<tr><td>M1  Torno 1</td>' "$pagina" || e2e_falla "the logbook page lacks the sheet of M1"
grep -q '<tr><td>M2  Torno 2</td>' "$pagina" || e2e_falla "the logbook page lacks the sheet of M2: both machines were not chosen"
e2e_log "ok: the logbook page marks the bad values in red and shows the logbook text"

informe d 'Reporte de Defectos' defectos
pagina="$E2E_ARTEFACTOS/defectos.htm"
grep -q '<td>M1</td><td></td><td>M2</td><td></td></tr>' "$pagina" || e2e_falla "the defects page lacks the columns of M1 and M2"
grep -q '<td class=left>1 Diámetro' "$pagina" || e2e_falla "the defects page lacks the defects of DIAM"
e2e_log "ok: the defects page counts the defects of DIAM"
e2e_cierra
e2e_sin_mensajes

# ---- unattended: the program with a report keyword, its exit status, its standard error, what
# the server holds and what is left in the data folder
desatendido() {   # desatendido NOMBRE COMANDO [ENV=VALUE...]: runs it, ESTADO its status
  local nombre="$1" comando="$2"; shift 2
  local inicio=$SECONDS
  set +e
  env KSTR_HOME="$E2E_PLANTA" "$@" timeout 60 "$E2E_KSTR2012" "$comando" \
    >"$E2E_ARTEFACTOS/$nombre.out" 2>"$E2E_ARTEFACTOS/$nombre.err"
  ESTADO=$?
  set -e
  DURACION=$((SECONDS - inicio))
  e2e_log "$nombre: status $ESTADO after ${DURACION} s; $(tr '\n' '|' <"$E2E_ARTEFACTOS/$nombre.err" | cut -c1-300)"
}
correos() { /usr/bin/python3 "$APOYO/lee_buzon.py" "$E2E_BUZON" >"$E2E_RAIZ/buzon.json"; }
sin_paginas() { ! ls "$E2E_PLANTA"/*.HTM >/dev/null 2>&1; }
antes=$(ls "$E2E_BUZON/new" 2>/dev/null | wc -l)

# On this display (a real X server no one touches).
desatendido defectos-auto "RDEFECT,qa@example.test,D"
e2e_igual 0 "$ESTADO" "the exit status of the unattended defects report"
[ "$DURACION" -ge 4 ] && [ "$DURACION" -le 30 ] || e2e_falla "the unattended run took $DURACION s (about 5 expected)"
sin_paginas || e2e_falla "a page was left in the data folder: $(ls "$E2E_PLANTA"/*.HTM)"
# Offscreen, with an unknown period letter: the current day, said in one line.
desatendido bitacoras-auto "RBITACO,qa@example.test,Q" QT_QPA_PLATFORM=offscreen
e2e_igual 0 "$ESTADO" "the exit status of the unattended logbook report"
e2e_igual 1 "$(grep -c 'Q' "$E2E_ARTEFACTOS/bitacoras-auto.err" || true)" "the line about the unknown period letter"
sin_paginas || e2e_falla "a page was left in the data folder"
correos
/usr/bin/python3 - "$E2E_RAIZ/buzon.json" <<'FIN' || e2e_falla "the mails the server holds"
import base64, json, sys
m = json.load(open(sys.argv[1]))
assert len(m) == 2, [x["asunto"] for x in m]
titulos = sorted(x["adjuntos"][0]["nombre"].split("_")[0] for x in m if len(x["adjuntos"]) == 1)
assert titulos == ["Imprimir Bitácoras", "Reporte de Defectos"], titulos
for x in m:
    assert x["para"] == "qa@example.test", x
    a = x["adjuntos"]
    titulo = a[0]["nombre"].split("_")[0]
    assert a[0]["nombre"].endswith(".HTM"), a
    pagina = base64.b64decode(a[0]["datos"]).decode("utf-8-sig")
    assert "<h1>" + titulo in pagina and pagina.endswith("</body></html>\r\n"), pagina[-200:]
    assert "F1 Control dimensional" in pagina, pagina
FIN
e2e_log "ok: both unattended reports mailed their page, ended with status 0 and left no page"

# A scope without a format: the page with its head is still mailed.
cp "$E2E_PLANTA/KSTR2012.MDB" "$E2E_RAIZ/KSTR2012.MDB"
e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "DELETE FROM FRM"
desatendido sin-formato "RDEFECT,qa@example.test,D" QT_QPA_PLATFORM=offscreen
e2e_igual 0 "$ESTADO" "the exit status without a format"
grep -q "kstr2012: Ninguno de los formatos" "$E2E_ARTEFACTOS/sin-formato.err" || e2e_falla "no line about the missing format"
correos
e2e_igual 3 "$(/usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$E2E_RAIZ/buzon.json")" "mails after the run without a format"
cp "$E2E_RAIZ/KSTR2012.MDB" "$E2E_PLANTA/KSTR2012.MDB"

# The mail refused (nothing listens on the port): status 1, a line, no box, no page left.
e2e_correo_a "$E2E_PUERTO_CERRADO"
desatendido correo-rechazado "RDEFECT,qa@example.test,D" QT_QPA_PLATFORM=offscreen
e2e_igual 1 "$ESTADO" "the exit status when the mail is refused"
[ "$DURACION" -le 10 ] || e2e_falla "the failing run took $DURACION s"
[ -s "$E2E_ARTEFACTOS/correo-rechazado.err" ] || e2e_falla "nothing on standard error when the mail is refused"
sin_paginas || e2e_falla "a page was left in the data folder"
e2e_correo_a "$E2E_PUERTO_CORREO"

# No configuration database: status 1 within 10 s, its message on standard error, under X too.
mv "$E2E_PLANTA/KSTR2012.MDB" "$E2E_RAIZ/KSTR2012.MDB"
desatendido sin-base "RBITACO,qa@example.test,D"
e2e_igual 1 "$ESTADO" "the exit status without a configuration database"
[ "$DURACION" -le 10 ] || e2e_falla "the failing run took $DURACION s"
grep -q "kstr2012: .*KSTR2012.MDB" "$E2E_ARTEFACTOS/sin-base.err" || e2e_falla "no line naming the missing database"
mv "$E2E_RAIZ/KSTR2012.MDB" "$E2E_PLANTA/KSTR2012.MDB"
correos
e2e_igual 3 "$(/usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$E2E_RAIZ/buzon.json")" "mails after the failing runs"
e2e_log "ok: failing unattended runs end with status 1 and a line on standard error"
