#!/usr/bin/env bash
# A chart shown by the main program's refresh while the station's window has the keyboard: with
# the sample sheet and its X-R chart open and the refresh every five seconds, the station is
# started on the same display and takes the keyboard; at the next refresh the main program
# comes to the front over the station with the keyboard, and its chart stands in front of it
# (before, the main window, raised last, covered the chart).
# usage: estacion-grafica.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

# The refresh on, every five seconds (item 80 of the chart settings: on, milliseconds).
refresco() {
  local ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
  [ "$(sed -n 80p "$ajustes" | tr -d '\r')" = 0,30000 ] || e2e_falla "GRAFPARM.ZUL has no refresh at item 80"
  sed -i '80s/.*/-1,5000\r/' "$ajustes"
}
activa() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')"; }

e2e_inicio
e2e_entra_admin refresco
e2e_abre_hoja_muestra
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_principal || e2e_falla "no main window"
principal=$E2E_PRINCIPAL kstr=$E2E_PID

# ---- the station on the same plant takes the keyboard (its first start makes its database)
e2e_arranca_estacion "$E2E_PLANTA"
e2e_mensaje
e2e_tecla Return
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
e2e_espera "the station over the chart" e2e_encima "$estacion" "$grafica"
e2e_foto estacion-activa
e2e_log "ok: the station holds the keyboard, over the chart"

# ---- the main program's next refresh shows the chart and the main window over the station:
# the main window takes the keyboard and the chart stands in front of it
delante() {
  e2e_encima "$principal" "$estacion" && e2e_encima "$grafica" "$principal" && [ "$(activa)" -eq "$principal" ]
}
e2e_espera "the main program over the station at its refresh, its chart in front" delante
e2e_foto refresco-delante
e2e_log "ok: the refresh brings the main program over the station with its chart in front"
E2E_PID=$kstr E2E_PROGRAMA=kstr2012
