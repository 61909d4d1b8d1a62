#!/usr/bin/env bash
# The EWMA and group charts as a user opens them: with the sample sheet open, the EWMA chart
# of the current characteristic, opened by its chart button, shows its picture; its "?"
# button opens the EWMA options, where the weight is typed by keys and saved with "Guardar":
# the plant's chart settings file then holds the new weight, and the chart is drawn again
# with the new limits. The group chart, opened by its button, shows its picture and closes
# without an error box.
# usage: ewma-grupo.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
[ -s "$ajustes" ] || e2e_falla "no chart settings file $ajustes"
e2e_ultima() { tail -1 "$ajustes" | tr -d '\r'; }
e2e_igual '0.2' "$(e2e_ultima)" "the weight before"

# ---- the EWMA chart (button 6) on DIAM, the current column
e2e_abre_grafica 6 '^Gráfica EWMA$'
grafica=$E2E_VENTANA
e2e_espera "the EWMA chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes
e2e_foto ewma
colores=$(e2e_colores "$grafica")
[ "$colores" -gt 20 ] || e2e_falla "the EWMA chart shows $colores colours only"
antes=$(import -window "$grafica" rgb:- 2>/dev/null | md5sum)

# ---- its options by the "?" button (the second along the bottom edge)
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Opciones de la gráfica$'
opciones=$E2E_VENTANA
e2e_sin_mensajes
# From the first limits choice, Tab reaches the weight (its whole text selected), typed anew;
# back over the limits choice and Aceptar to "Guardar", ticked; Return accepts.
e2e_tecla Tab
e2e_teclea "1"
e2e_tecla shift+Tab shift+Tab shift+Tab space
e2e_foto opciones
e2e_tecla Return
e2e_espera_sin_ventana '^Opciones de la gráfica$'
e2e_cambiado() { [ "$(e2e_ultima)" = 1 ]; }
e2e_espera "the weight 1 in the chart settings file" e2e_cambiado
e2e_log "ok: the settings file holds the weight 1"

# ---- the chart drawn again with the wider limits of the new weight
E2E_VENTANA=$grafica
e2e_espera "the EWMA chart to get the keyboard" e2e_tiene_foco
e2e_espera "the EWMA chart to be drawn again" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes
despues=$(import -window "$grafica" rgb:- 2>/dev/null | md5sum)
[ "$antes" != "$despues" ] || e2e_falla "the EWMA chart was not drawn anew"
e2e_foto ewma-lambda1
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica EWMA$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco

# ---- the group chart (button 7), opened and closed without an error box
e2e_abre_grafica 7 '^Gráfica de grupo$'
grupo=$E2E_VENTANA
e2e_espera "the group chart to be drawn" e2e_imagen_quieta "$grupo"
e2e_sin_mensajes
e2e_foto grupo
colores=$(e2e_colores "$grupo")
[ "$colores" -gt 20 ] || e2e_falla "the group chart shows $colores colours only"
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de grupo$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes
e2e_cierra
