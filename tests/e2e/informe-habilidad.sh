#!/usr/bin/env bash
# The capability report as a user runs it and as the command line runs it with no one there.
# With the sample sheet open and the overall basis set in the histogram options, "Reportes",
# "Habilidad": each of the four kinds chosen by the arrow keys, "Preparar" with Return: the
# desktop's opener (a recording xdg-open first on PATH) gets the page each time, its titles and
# index columns follow the basis ("PP", "PPk"), its picture is drawn by headless Chromium, and
# the mail window opens and is closed; closing the report deletes the last page. Then the
# program started with "RHABILID,qa@example.test,M" on this display and offscreen: each mails
# the "Cp's" page of the month so far to the test server (aiosmtpd on 127.0.0.1), ends with
# status 0 and leaves no page; refused mail ends with a non-zero status and a line on standard
# error, no box.
# usage: informe-habilidad.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"
APOYO="$(cd "$(dirname "$0")/../support" && pwd)"

e2e_inicio
# ---- the test mail server, and the desktop's opener that only notes what it was given
e2e_servidor_correo
e2e_abridor_grabador "$E2E_RAIZ/abiertos.txt"
ajustes() { e2e_correo_a "$E2E_PUERTO_CORREO"; }

e2e_entra_admin ajustes
e2e_abre_hoja_muestra

# ---- the overall basis in the histogram options (chart 14, its "?" button)
e2e_menu 2 14
e2e_espera_ventana '^Histograma y habilidad'
histo=$E2E_VENTANA
e2e_espera "the histogram to be drawn" e2e_imagen_quieta "$histo"
alto=$(xwininfo -id "$histo" | awk '/Height:/ {print $2}')
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Configurar histograma$'
e2e_tecla Tab Tab Down Return
e2e_espera_sin_ventana '^Configurar histograma$'
E2E_VENTANA=$histo
e2e_espera "the histogram to get the keyboard" e2e_tiene_foco
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Histograma y habilidad'
e2e_espera_principal

# ---- Reportes, Habilidad
e2e_menu_letra 3 a
e2e_espera_ventana '^Imprimir Habilidades$'
ventana=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto habilidad-ventana

# kind NOMBRE TITULO KEY: the kind reached from the one before with KEY (the first by a click on
# "Cp's"), Return for "Preparar": the page opened, the mail window closed with Escape.
tipo() {
  local nombre="$1" titulo="$2" tecla="$3"
  : >"$E2E_RAIZ/abiertos.txt"
  E2E_VENTANA=$ventana
  if [ "$tecla" = clic ]; then e2e_clic_en 31 227; else e2e_tecla "$tecla"; fi
  e2e_foto "$nombre-elegido"
  e2e_tecla Return
  e2e_espera_ventana '^Enviar correo$'
  e2e_espera_archivo "$E2E_RAIZ/abiertos.txt"
  PAGINA=$(e2e_abierto_ultimo "$E2E_RAIZ/abiertos.txt")
  [[ "$(basename "$PAGINA")" =~ ^Imprimir\ Habilidades_[0-9]{6}_[0-9]{6}\.HTM$ ]] || e2e_falla "the page's name: $PAGINA"
  cp "$PAGINA" "$E2E_ARTEFACTOS/$nombre.htm"
  e2e_dibuja_pagina "$E2E_ARTEFACTOS/$nombre.htm" "$nombre-pagina"
  grep -qF "<h1>$titulo  Desde:" "$PAGINA" || e2e_falla "the $nombre page lacks its title [$titulo]"
  grep -qF '<tr><td>F1 Control dimensional</td></tr>' "$PAGINA" || e2e_falla "the $nombre page lacks the format"
  e2e_tecla Escape
  e2e_espera_sin_ventana '^Enviar correo$'
  e2e_espera_ventana '^Imprimir Habilidades$'
  e2e_log "ok: $nombre: the page [$titulo] was opened and offered for mail"
}
tipo cps "Imprimir Habilidades" clic
grep -qF '<td>PP</td><td>PPk</td>' "$E2E_ARTEFACTOS/cps.htm" || e2e_falla "the index titles do not follow the basis"
grep -qF '<td>P1  Eje 10 mm</td><td></td><td>M1  Torno 1</td>' "$E2E_ARTEFACTOS/cps.htm" || e2e_falla "no section of the sample sheet"
grep -q '<tr class=alt><td>DIAM</td><td>Diámetro</td><td>[1-9][0-9]*</td>' "$E2E_ARTEFACTOS/cps.htm" || e2e_falla "no row of DIAM"
tipo tabla "Imprimir Habilidades" Right
grep -q '<tr class=alt><td>P1</td><td>Eje 10 mm</td><td>M1</td><td>Torno 1</td><td>DIAM</td>' "$E2E_ARTEFACTOS/tabla.htm" ||
  e2e_falla "no table row of DIAM"
tipo cumple "Cumplimiento de especificación" Right
grep -qF '<td>PPk</td></tr>' "$E2E_ARTEFACTOS/cumple.htm" || e2e_falla "the compliance titles do not end with the basis"
grep -q '<td>Total</td>' "$E2E_ARTEFACTOS/cumple.htm" || e2e_falla "the compliance table lacks its total row"
tipo semanal "Reporte semanal" Right
# The first day column is titled with the weekday of the start of the date window.
/usr/bin/python3 - "$E2E_ARTEFACTOS/semanal.htm" <<'FIN' || e2e_falla "the week does not begin on the weekday of its start"
import datetime, re, sys
pagina = open(sys.argv[1], encoding="utf-8-sig").read()
d, m, a = re.search(r"Desde: (\d+)-(\w+)-(\d+)", pagina).groups()
meses = ["ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"]
inicio = datetime.date(int(a), meses.index(m.lower()[:3]) + 1, int(d))
dias = ["Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"]
titulos = [dias[(inicio.weekday() + i) % 7] for i in range(7)]
esperado = "<tr><td>Característica</td><td></td>" + "".join("<td>%s</td>" % t for t in titulos)
assert esperado in pagina, (esperado, pagina[:3000])
FIN
e2e_log "ok: the week's day columns begin on the weekday of the start"
E2E_VENTANA=$ventana
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Imprimir Habilidades$'
e2e_espera "the page to be deleted" test ! -e "$PAGINA"
e2e_espera_principal
e2e_sin_mensajes
e2e_cierra

# ---- unattended: the program with the report keyword, its exit status, its standard error,
# what the server holds and what is left in the data folder
desatendido() {   # desatendido NOMBRE COMANDO [ENV=VALUE...]: runs it, ESTADO its status
  local nombre="$1" comando="$2"; shift 2
  set +e
  env KSTR_HOME="$E2E_PLANTA" "$@" timeout 60 "$E2E_KSTR2012" "$comando" \
    >"$E2E_ARTEFACTOS/$nombre.out" 2>"$E2E_ARTEFACTOS/$nombre.err"
  ESTADO=$?
  set -e
  e2e_log "$nombre: status $ESTADO; $(tr '\n' '|' <"$E2E_ARTEFACTOS/$nombre.err" | cut -c1-300)"
}
correos() { /usr/bin/python3 "$APOYO/lee_buzon.py" "$E2E_BUZON" >"$E2E_RAIZ/buzon.json"; }
sin_paginas() { ! ls "$E2E_PLANTA"/*.HTM >/dev/null 2>&1; }

desatendido habilidad-auto "RHABILID,qa@example.test,M"
e2e_igual 0 "$ESTADO" "the exit status of the unattended capability report"
sin_paginas || e2e_falla "a page was left in the data folder: $(ls "$E2E_PLANTA"/*.HTM)"
desatendido habilidad-auto-offscreen "RHABILID,qa@example.test,M" QT_QPA_PLATFORM=offscreen
e2e_igual 0 "$ESTADO" "the exit status of the unattended capability report offscreen"
sin_paginas || e2e_falla "a page was left in the data folder"
correos
/usr/bin/python3 - "$E2E_RAIZ/buzon.json" "$(date +%d-)" <<'FIN' || e2e_falla "the mails the server holds"
import base64, json, sys
m = json.load(open(sys.argv[1]))
assert len(m) == 2, [x["asunto"] for x in m]
for x in m:
    assert x["para"] == "qa@example.test", x
    a = x["adjuntos"]
    assert len(a) == 1 and a[0]["nombre"].startswith("Imprimir Habilidades_") and a[0]["nombre"].endswith(".HTM"), a
    pagina = base64.b64decode(a[0]["datos"]).decode("utf-8-sig")
    # "Cp's" of the month so far: from the first of this month to today.
    assert "<h1>Imprimir Habilidades  Desde: 01-" in pagina and "Hasta: " + sys.argv[2] in pagina, pagina[:1500]
    assert "<td>P1  Eje 10 mm</td><td></td><td>M1  Torno 1</td>" in pagina, pagina
    assert "<tr><td>F1 Control dimensional</td></tr>" in pagina, pagina
    assert pagina.endswith("</body></html>\r\n"), pagina[-200:]
FIN
e2e_log "ok: the unattended capability report mailed its page twice, ended with status 0 and left no page"

# The mail refused (nothing listens on the port): a non-zero status, a line, no box, no page.
e2e_correo_a "$E2E_PUERTO_CERRADO"
desatendido habilidad-rechazado "RHABILID,qa@example.test,M" QT_QPA_PLATFORM=offscreen
[ "$ESTADO" -ne 0 ] || e2e_falla "the refused mail ended with status 0"
[ -s "$E2E_ARTEFACTOS/habilidad-rechazado.err" ] || e2e_falla "nothing on standard error when the mail is refused"
sin_paginas || e2e_falla "a page was left in the data folder"
correos
e2e_igual 2 "$(/usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$E2E_RAIZ/buzon.json")" "mails after the refused run"
e2e_log "ok: a refused mail ends the unattended run with status $ESTADO and a line on standard error"
