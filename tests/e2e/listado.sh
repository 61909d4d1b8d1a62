#!/usr/bin/env bash
# A catalog listing on a real display: from the configurator's characteristic level its
# master listing button opens the characteristics listing, which is prepared into its preview
# (one page on the sample plant, so the page buttons stay off) and printed to a PDF file
# named in the file dialog: the file exists and its text carries the company name.
# usage: listado.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
e2e_entra_admin
e2e_abre_hoja_muestra
empresa=$(iconv -f UTF-16 -t UTF-8 "$E2E_PLANTA/ZUL/KTCompa.ZUL" | head -1 | tr -d '\r\n')
[ -n "$empresa" ] || e2e_falla "no company name in KTCompa.ZUL"

# ---- the configurator, its characteristic level, the master listing button
e2e_menu 1 1
e2e_espera_ventana 'Configurador del catálogo'
ktc=$E2E_VENTANA
e2e_clic_escalado "$ktc" 614 87 740 484      # the characteristic box
e2e_espera "the configurator to settle" e2e_ociosa
e2e_clic_escalado "$ktc" 68 469 740 484      # Listado of the master list: KTCar
e2e_espera_ventana '^Listado de características$'
listado=$E2E_VENTANA
e2e_sin_mensajes
# The listing window has a fixed size of 449 x 408; Preparar stands at its right.
E2E_VENTANA=$listado
e2e_clic_en 367 120
e2e_espera_otra '^Listado de características$' "$listado"
preview=$E2E_VENTANA
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
e2e_foto preview

# ---- print: Imprimir holds the keyboard; the file dialog takes the PDF's path
pdf="$E2E_RAIZ/listado-caracteristicas.pdf"
e2e_tecla space
e2e_espera_otra '^Listado de características$' "$listado" "$preview"
e2e_tecla ctrl+a
e2e_teclea "$pdf"
e2e_tecla Return
e2e_espera_archivo "$pdf"
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
texto=$(pdftotext "$pdf" - 2>/dev/null)
grep -qF "$empresa" <<<"$texto" || e2e_falla "the PDF lacks the company name [$empresa]: $texto"
e2e_log "ok: the PDF shows the company name"
for k in DIAM LARGO PESO RAYAS; do grep -q "$k" <<<"$texto" || e2e_falla "the PDF lacks $k"; done
e2e_log "ok: the PDF lists the four characteristics"

# ---- the windows close by their close boxes
xdotool windowactivate --sync "$preview" key alt+F4
e2e_espera_sin_ventana_id "$preview"
xdotool windowactivate --sync "$listado" key alt+F4
e2e_espera_sin_ventana_id "$listado"
e2e_espera_ventana 'Configurador del catálogo'
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador del catálogo'
e2e_sin_mensajes
e2e_cierra
