#!/usr/bin/env bash
# A report mailed, rows exported and pasted back, as a user does it: with the sample sheet open
# on DIAM, "Reportes", "Hoja de Datos" makes the page in the plant folder, hands it to the
# desktop's opener (a recording xdg-open first on PATH) and opens the mail window, which sends
# it by SMTP to a test server on 127.0.0.1 (aiosmtpd): the server holds the message with the
# page attached, byte for byte; closing the report window deletes the page. The export by
# keys puts tab rows on the real clipboard (read with xclip); two cells put there with xclip
# are pasted at DIAM of the current row and land in the sheet, with two change-log lines.
# usage: correo-reportes.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"
APOYO="$(cd "$(dirname "$0")/../support" && pwd)"

e2e_inicio
for p in xclip /usr/bin/python3; do command -v "$p" >/dev/null || e2e_falla "$p is missing: run scripts/setup.sh"; done

# ---- the test mail server, and the desktop's opener that only notes what it was given
e2e_servidor_correo
e2e_abridor_grabador "$E2E_RAIZ/abiertos.txt"
ajustes_correo() { e2e_correo_a "$E2E_PUERTO_CORREO"; }
e2e_entra_admin ajustes_correo
e2e_abre_hoja_muestra
e2e_clic 400 185                  # a row of the grid, column DIAM

# ---- "Reportes" (third menu), "Hoja de Datos"
e2e_menu_letra 3 h
e2e_espera_ventana '^Hoja de datos$'
reporte=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto reporte-hoja
e2e_tecla Return                  # "Preparar"
e2e_espera_ventana '^Enviar correo$'
e2e_espera_archivo "$E2E_RAIZ/abiertos.txt"
pagina=$(e2e_abierto_ultimo "$E2E_RAIZ/abiertos.txt")
[[ "$(basename "$pagina")" =~ ^Hoja\ de\ datos_[0-9]{6}_[0-9]{6}\.HTM$ ]] || e2e_falla "the page's name: $pagina"
[ "$(dirname "$pagina")" = "$E2E_PLANTA" ] || e2e_falla "the page is not in the data folder: $pagina"
cp "$pagina" "$E2E_RAIZ/pagina.htm"
cp "$pagina" "$E2E_ARTEFACTOS/pagina.htm"
e2e_teclea "calidad@planta.test"
e2e_foto correo
e2e_tecla Tab Tab Tab Tab Tab space   # past subject, attachment, text and method to "Enviar"
e2e_mensaje                        # "El correo fue enviado."
e2e_foto enviado
e2e_tecla Return
e2e_espera_sin_ventana '^kstr2012$'
e2e_tecla Escape
e2e_espera_sin_ventana '^Enviar correo$'
e2e_espera_ventana '^Hoja de datos$'
e2e_tecla Escape
e2e_espera_sin_ventana '^Hoja de datos$'
e2e_espera "the page to be deleted" test ! -e "$pagina"

# What the server holds, read by Python's own mail parser.
/usr/bin/python3 "$APOYO/lee_buzon.py" "$E2E_BUZON" >"$E2E_RAIZ/buzon.json"
/usr/bin/python3 - "$E2E_RAIZ/buzon.json" "$E2E_RAIZ/pagina.htm" <<'FIN' || e2e_falla "the mail the server holds"
import base64, json, os, sys
m = json.load(open(sys.argv[1]))
assert len(m) == 1, m
assert m[0]["para"] == "calidad@planta.test", m[0]
assert m[0]["asunto"].endswith(" Reporte de la planta"), m[0]["asunto"]
assert "Se adjunta Hoja de datos_" in m[0]["texto"], m[0]["texto"]
a = m[0]["adjuntos"]
assert len(a) == 1 and a[0]["nombre"].startswith("Hoja de datos_"), a
assert base64.b64decode(a[0]["datos"]) == open(sys.argv[2], "rb").read(), "attachment differs"
FIN
e2e_log "ok: the server holds the mail with the page"
# The page as a browser draws it.
e2e_dibuja_pagina "$E2E_RAIZ/pagina.htm" pagina

# ---- "Datos" (sixth menu), "Copia al Portapapeles o a Archivo Externo": the clipboard, by keys
e2e_menu_letra 6 c
e2e_espera_ventana '^Exportar a archivo externo$'
e2e_foto exportar
e2e_tecla Return
e2e_espera_sin_ventana '^Exportar a archivo externo$'
e2e_sin_mensajes
portapapeles() { xclip -o -selection clipboard >"$E2E_RAIZ/portapapeles.txt" 2>/dev/null && [ -s "$E2E_RAIZ/portapapeles.txt" ]; }
e2e_espera "text on the clipboard" portapapeles
cp "$E2E_RAIZ/portapapeles.txt" "$E2E_ARTEFACTOS/portapapeles.txt"
grep -q $'^N\tFecha\tT\tOperador\tFlags\tDIAM\tLARGO\tPESO\tRAYAS\tBitácora\r$' "$E2E_RAIZ/portapapeles.txt" \
  || e2e_falla "the title row on the clipboard: $(sed -n 5p "$E2E_RAIZ/portapapeles.txt")"
filas=$(grep -c $'^[0-9]*\t[0-9]' "$E2E_RAIZ/portapapeles.txt")
[ "$filas" -gt 20 ] || e2e_falla "only $filas tab rows on the clipboard"
e2e_log "ok: $filas tab rows on the clipboard"

# ---- two cells back from the clipboard, at DIAM of the current row
printf '9.875\t123.5\n' | xclip -i -selection clipboard
e2e_menu_letra 6 p
e2e_espera_ventana '^Importación de Tablas @DIAM$'
e2e_foto pegar
e2e_tecla Tab space               # from the text to "Pegar"
e2e_espera_sin_ventana '^Importación de Tablas'
e2e_sin_mensajes
e2e_espera "the sheet to be loaded" e2e_ociosa
e2e_foto pegado

e2e_cierra
e2e_sin_mensajes
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE DIAM = 9.875 AND LARGO = 123.5")" "the pasted row"
e2e_igual 2 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION LIKE 'Pegado desde el portapapeles:%' OR ACCION LIKE 'Fin del pegado:%'")" \
  "the two change-log lines of the paste"
