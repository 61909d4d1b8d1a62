#!/usr/bin/env bash
# The options of a variables chart as a user sets them: from the X-R chart, its "?" button
# opens the options dialog, where one option is switched by keys; its run-rule button opens
# the run-rule editor, where one rule is switched by a click and the editor accepted; with
# "Guardar" ticked the options dialog accepted writes the chart settings file of the plant,
# which then differs from before, without an error box; the chart closes.
# usage: opciones-grafica.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
[ -s "$ajustes" ] || e2e_falla "no chart settings file $ajustes"
cp "$ajustes" "$E2E_RAIZ/antes.zul"

# ---- the X-R chart (button 1); its buttons run along the bottom edge, "?" the second
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Opciones de la gráfica$'
opciones=$E2E_VENTANA
e2e_sin_mensajes

# ---- one option by keys: from the first limits choice, Tab to "Especificación", Space
e2e_tecla Tab space
e2e_foto opciones

# ---- the run-rule editor by its button; the first unticked rule of the first tab, clicked
e2e_clic_en 78 469
e2e_espera_ventana '^Reglas de corrida$'
e2e_clic_en 343 299
e2e_foto reglas
e2e_tecla Return                  # Aceptar is the default button
e2e_espera_sin_ventana '^Reglas de corrida$'
e2e_espera "the options dialog to get the keyboard again" e2e_hay_ventana '^Opciones de la gráfica$'
E2E_VENTANA=$opciones
e2e_espera "the options dialog to get the keyboard again" e2e_tiene_foco
e2e_sin_mensajes

# ---- "Guardar" ticked, the dialog accepted: the settings file is written anew
cmp -s "$ajustes" "$E2E_RAIZ/antes.zul" || e2e_falla "the settings file changed before the dialog was accepted"
alto=$(xwininfo -id "$opciones" | awk '/Height:/ {print $2}')
e2e_clic_en 18 $((alto - 23))
e2e_tecla Return
e2e_espera_sin_ventana '^Opciones de la gráfica$'
e2e_cambiado() { ! cmp -s "$ajustes" "$E2E_RAIZ/antes.zul"; }
e2e_espera "the chart settings file to change" e2e_cambiado
# Line 1 keeps the limits kind ("E": specification limits shown), line 51 the ninth rule of
# the first tab (active, K, M).
e2e_linea() { sed -n "$1p" "$2" | tr -d '\r'; }
e2e_igual '""' "$(e2e_linea 1 "$E2E_RAIZ/antes.zul")" "the limits kind before"
e2e_igual '0,10,11' "$(e2e_linea 51 "$E2E_RAIZ/antes.zul")" "the ninth rule before"
e2e_igual '"E"' "$(e2e_linea 1 "$ajustes")" "the limits kind saved"
e2e_igual '1,10,11' "$(e2e_linea 51 "$ajustes")" "the ninth rule saved"
e2e_log "ok: the settings file keeps the specification limits and the ninth rule switched on"
E2E_VENTANA=$grafica
e2e_espera "the chart to get the keyboard" e2e_tiene_foco
e2e_espera "the chart to be drawn again" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes
e2e_foto grafica

# ---- the chart closed by the window manager
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes
e2e_cierra
