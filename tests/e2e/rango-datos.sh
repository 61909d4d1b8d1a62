#!/usr/bin/env bash
# The data range as a user sets it: with the sample sheet and its X-R chart open, the chart's
# selection button opens the data-range dialog; the start becomes "Fecha y hora" and, with
# "Guardar" ticked, "Aceptar" writes SELEDATA.ZUL. Opened again, a start date typed in full
# into its field ("10-12-2030 08:30:00") is taken and saved; the sheet holds no row after it,
# and the chart's page says so in one line. Opened again, changed and closed with
# Escape, the dialog leaves the file byte for byte as it was.
# usage: rango-datos.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
archivo="$E2E_PLANTA/ZUL/SELEDATA.ZUL"
modo_inicio() { sed -n 3p "$archivo" | tr -d '\r'; }   # third item: the start mode
e2e_igual 2 "$(modo_inicio)" "the plant starts at the first sample of the column"
antes=$(md5sum <"$archivo")

e2e_abre_grafica 1 '^Gráfica de control$'
e2e_sin_mensajes

# ---- the selection button "..." has the chart window's keyboard; the dialog opens on the
# first start option. Down and Space choose "Fecha y hora"; Shift+Tab twice passes "Aceptar"
# back to "Guardar", Space ticks it, Enter accepts.
e2e_tecla space
e2e_espera_ventana '^Selección de datos$'
e2e_tecla Down space shift+Tab shift+Tab space
e2e_foto rango-guardar
e2e_tecla Return
e2e_espera_sin_ventana '^Selección de datos$'
e2e_espera_ventana '^Gráfica de control$'
e2e_sin_mensajes
[ "$(md5sum <"$archivo")" != "$antes" ] || e2e_falla "SELEDATA.ZUL was not written"
e2e_igual 1 "$(modo_inicio)" "the start mode saved is date and time"
guardado=$(md5sum <"$archivo")

# ---- again: a start date typed in full into its field, "Guardar" ticked, Return accepts:
# the file holds the date typed
e2e_tecla space
e2e_espera_ventana '^Selección de datos$'
E2E_VENTANA=$(e2e_ventanas '^Selección de datos$' | head -1)
e2e_clic_en 240 79
e2e_teclea '10-12-2030 08:30:00'
e2e_foto rango-fecha-tecleada
e2e_tecla shift+Tab
e2e_clic_en 470 $(( $(xwininfo -id "$E2E_VENTANA" | awk '/Height:/ {print $2}') - 52 ))
e2e_foto rango-fecha-guardar
e2e_tecla Return
e2e_espera_sin_ventana '^Selección de datos$'
e2e_espera_ventana '^Gráfica de control$'
e2e_sin_mensajes
grep -q '2030-12-10 08:30:00\|10-12-2030 08:30:00\|12/10/2030 08:30:00' "$archivo" ||
  e2e_falla "SELEDATA.ZUL lacks the typed start date: $(sed -n 4,5p "$archivo" | tr -d '\r' | tr '\n' ' ')"
e2e_log "ok: the start date typed in full is taken and saved"
guardado=$(md5sum <"$archivo")
# The sample sheet ends before that date: the chart's page says so in its top line and draws
# nothing else (below that line the picture is one plain colour).
grafica=$(e2e_ventanas '^Gráfica de control$' | head -1)
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_foto rango-sin-filas
import -window "$grafica" "$E2E_RAIZ/sin-filas.png" 2>/dev/null
g=$(xwininfo -id "$grafica")
ancho=$(awk '/Width:/ {print $2}' <<<"$g") alto=$(awk '/Height:/ {print $2}' <<<"$g")
oscuro=$(convert "$E2E_RAIZ/sin-filas.png" -crop "$((ancho / 2))x16+0+0" +repage -format '%[fx:minima.intensity < 0.4]' info:)
[ "$oscuro" = 1 ] || e2e_falla "no text at the top of the chart's page"
resto=$(convert "$E2E_RAIZ/sin-filas.png" -crop "$((ancho / 2))x$((alto / 2))+0+30" +repage -format '%k' info:)
[ "$resto" = 1 ] || e2e_falla "the page of a range without rows draws more than its line ($resto colours)"
e2e_log "ok: a range without rows leaves one line on the chart's page"

# ---- again: another start option and "Guardar" ticked, but Escape leaves the dialog
e2e_tecla space
e2e_espera_ventana '^Selección de datos$'
e2e_tecla Down Down space shift+Tab shift+Tab space
e2e_foto rango-escape
e2e_tecla Escape
e2e_espera_sin_ventana '^Selección de datos$'
e2e_espera_ventana '^Gráfica de control$'
e2e_sin_mensajes
e2e_igual "$guardado" "$(md5sum <"$archivo")" "SELEDATA.ZUL is byte-identical after Escape"

e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_sin_mensajes
e2e_cierra
