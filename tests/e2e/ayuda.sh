#!/usr/bin/env bash
# The help on a real display: the user manual ships in the program folder as a PDF, and the
# desktop's document opener is asked for it by F1 in the main window on the open sheet, by
# Ayuda > Manual en PDF, and by F1 in a chart window. The opener is a stand-in found first
# on the PATH (xdg-open, the one the desktop services call), which notes what it was given.
# An opener that finds no program for the manual is answered by a box that names the manual.
# usage: ayuda.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
abiertos="$E2E_RAIZ/abiertos.txt"
e2e_abridor_grabador "$abiertos"

e2e_entra_admin
e2e_abre_hoja_muestra
manual="$E2E_PLANTA/KSTR2012.pdf"
[ "$(head -c 5 "$manual")" = "%PDF-" ] || e2e_falla "no manual in the program folder: $manual"
pedidos() { [ "$(wc -l <"$abiertos")" -ge "$1" ]; }

# ---- F1 on the sheet
e2e_tecla F1
e2e_espera "the manual asked for by F1" pedidos 1
# ---- Ayuda > Manual en PDF (the ninth menu, its third entry)
e2e_menu 9 3
e2e_espera "the manual asked for by the menu" pedidos 2
# ---- F1 in a chart window
e2e_abre_grafica 1 'Gráfica de control'
e2e_tecla F1
e2e_espera "the manual asked for by F1 in the chart" pedidos 3
e2e_sin_mensajes
e2e_foto grafica
e2e_igual "$(printf 'file://%s\n' "$manual" "$manual" "$manual")" "$(cat "$abiertos")" "the documents asked for"

# ---- an opener that finds no program for the manual: F1 in the chart is answered by a box
# (its picture, mensaje-N.png, shows the manual's path)
cat >"$E2E_RAIZ/bin/xdg-open" <<FIN
#!/bin/sh
printf '%s\n' "\$*" >>"$abiertos"
exit 3
FIN
grafica=$E2E_VENTANA
e2e_tecla F1
e2e_espera "the manual asked for again" pedidos 4
e2e_mensaje
e2e_tecla Return
e2e_espera_sin_ventana_id "$E2E_MENSAJE"
E2E_VENTANA=$grafica
e2e_cierra
