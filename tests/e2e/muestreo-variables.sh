#!/usr/bin/env bash
# The variables sampling plans on the sample plant's variables column DIAM as a user runs
# them: with the sheet open, a click on a DIAM cell makes it the current column; from the
# chart menu
# - chart 22 (MIL-STD-414): its "?" button opens DialMueV, where batch size 40, level IV (End,
#   Up) and AQL 1 are typed: code letter D, n 5, M 3.32;
# - chart 25 (ANSI Z1.9): batch size 2 and AQL 2.5 typed, the level left at II: drawn as a
#   batch of 3, n 3, M 7.59;
# - chart 24 (MIL-STD-1916): DialMue1916 with batch size 100, verification level 4, stage
#   normal: n 21, k 2.481, F 0.184.
# Each page is drawn again without an error box and printed by its print button into a new
# dated PDF of CCC/, whose text holds the plan values, the estimates or criteria and a verdict
# that agrees with them. Each window closes. The X-R chart of DIAM opened before and after
# the three shows the same page: the sampling windows leave the data selection as it was.
# usage: muestreo-variables.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"

e2e_entra_admin
e2e_abre_hoja_muestra
e2e_clic 400 185

impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }

# Opens chart N from the chart menu and waits for its page: E2E_VENTANA, $mues and $alto.
# The chart menu's entry N is chart N; opened again, the menu is found as any unframed window.
abre() {
  local i
  e2e_abre_menu 2 e2e_menu_abierto
  for ((i = 1; i < $1; i++)); do e2e_tecla Down; done
  e2e_tecla Return
  e2e_espera_ventana "$2"
  mues=$E2E_VENTANA
  e2e_espera "the sampling page to be drawn" e2e_imagen_quieta "$mues"
  e2e_sin_mensajes
  alto=$(xwininfo -id "$mues" | awk '/Height:/ {print $2}')
}
# The "?" button, second place along the bottom edge, opens the plan dialog $1.
dialogo() {
  E2E_VENTANA=$mues
  e2e_clic_en 63 $((alto - 52))
  e2e_espera_ventana "$1"
  e2e_foto "$2"
}
# After the dialog: the page has the keyboard again and is drawn with the new plan.
redibujada() {
  e2e_espera_sin_ventana "$1"
  E2E_VENTANA=$mues
  e2e_espera "the sampling page to get the keyboard" e2e_tiene_foco
  e2e_espera "the sampling page to be drawn again" e2e_imagen_quieta "$mues"
  e2e_sin_mensajes
  e2e_foto "$2"
}
# The fifth button prints the page into one more PDF; its text goes into $texto.
imprime() {
  local antes
  antes=$(impresos | wc -l)
  E2E_VENTANA=$mues
  e2e_clic_en 189 $((alto - 52))
  e2e_mensaje
  e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
  [ "$(impresos | wc -l)" -eq $((antes + 1)) ] || e2e_falla "the print made no new PDF"
  archivo=$(ls -t "$E2E_PLANTA"/CCC/Graficas_*.pdf | head -1)
  texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
  printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/$1.txt"
  pdftoppm -r 50 -png "$archivo" "$E2E_ARTEFACTOS/$1-impreso" 2>/dev/null || true
}
muestra() {
  local t
  for t in "$@"; do
    grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed page lacks [$t]"
    e2e_log "ok: the printed page shows [$t]"
  done
}
# The number that follows label $1 on its printed line.
valor() {
  grep -F -- "$1" <<<"$texto" | head -1 | awk -v l="$1" '{
    s = substr($0, index($0, l) + length(l))
    if (match(s, /-?[0-9]+(\.[0-9]+)?/)) print substr(s, RSTART, RLENGTH) }'
}
# The verdict agrees with p against M: rejected exactly when p > M.
veredicto_pm() {
  local p m
  p=$(valor 'Defectuoso estimado p (%)')
  m=$(valor 'Máximo defectuoso M (%)')
  [ -n "$p" ] && [ -n "$m" ] || e2e_falla "no p or M on the page: [$p] [$m]"
  if awk -v p="$p" -v m="$m" 'BEGIN { exit !(p > m) }'; then muestra 'LOTE RECHAZADO'
  else muestra 'LOTE ACEPTADO'; fi
  e2e_log "ok: p $p, M $m"
}
cierra() {
  E2E_VENTANA=$mues
  e2e_espera "the sampling page to get the keyboard" e2e_tiene_foco
  e2e_tecla alt+F4
  e2e_espera_sin_ventana "$1"
  e2e_sin_mensajes
  e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
}

# The X-R chart of DIAM (button 1) as the data selection gives it, its page without the
# buttons kept in $1; the window closes again.
foto_xr() {
  local g w h
  e2e_abre_grafica 1 '^Gráfica de control$'
  g=$E2E_VENTANA
  e2e_espera "the X-R chart to be drawn" e2e_imagen_quieta "$g"
  w=$(xwininfo -id "$g" | awk '/Width:/ {print $2}')
  h=$(( $(xwininfo -id "$g" | awk '/Height:/ {print $2}') - 64 ))
  import -window "$g" png:- 2>/dev/null | convert - -crop "${w}x${h}+0+0" +repage "$1"
  e2e_tecla alt+F4
  e2e_espera_sin_ventana '^Gráfica de control$'
  e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
}
foto_xr "$E2E_ARTEFACTOS/xr-antes.png"

# ---- chart 22: MIL-STD-414
abre 22 '^Muestreo por variables MIL-STD-414$'
e2e_foto muestreo-414
dialogo '^Plan de muestreo por variables$' dialmuev-414
e2e_teclea 40
e2e_tecla Tab End Up Tab ctrl+a
e2e_teclea 1
e2e_tecla Return
redibujada '^Plan de muestreo por variables$' muestreo-414-d
imprime muestreo-414
muestra 'Muestreo por variables MIL-STD-414' 'Tamaño del lote' '40' 'IV' 'Tamaño de muestra n' \
        'Máximo defectuoso M (%)' '3.320' 'Defectuoso sobre U pU (%)' 'Defectuoso bajo L pL (%)' \
        'Límite superior U' '10.050' '9.950'
veredicto_pm
cierra '^Muestreo por variables MIL-STD-414$'

# ---- chart 25: ANSI Z1.9, a batch of 2 drawn as 3
abre 25 '^Muestreo por variables ANSI Z1.9$'
dialogo '^Plan de muestreo por variables$' dialmuev-z19
e2e_teclea 2
e2e_tecla Tab Tab ctrl+a
e2e_teclea 2.5
e2e_tecla Return
redibujada '^Plan de muestreo por variables$' muestreo-z19
imprime muestreo-z19
muestra 'Muestreo por variables ANSI Z1.9' 'Máximo defectuoso M (%)' '7.590' '2.500'
[ "$(valor 'Tamaño del lote')" = 3 ] || e2e_falla "the batch of 2 is not drawn as 3: [$(valor 'Tamaño del lote')]"
[ "$(valor 'Tamaño de muestra n')" = 3 ] || e2e_falla "n is not 3: [$(valor 'Tamaño de muestra n')]"
veredicto_pm
cierra '^Muestreo por variables ANSI Z1.9$'

# ---- chart 24: MIL-STD-1916 variables plan
abre 24 '^Muestreo MIL-STD-1916$'
dialogo '^Plan de muestreo MIL-STD-1916$' dialmue1916
e2e_teclea 100
e2e_tecla Tab ctrl+a
e2e_teclea 4
e2e_tecla Tab Home Return
redibujada '^Plan de muestreo MIL-STD-1916$' muestreo-1916
imprime muestreo-1916
muestra 'Muestreo MIL-STD-1916' 'Etapa de inspección' 'Normal' 'Constante k' '2.481' 'Factor F' '0.184' \
        'Fuera de límites' 'Índice de calidad Q' 'Razón s/(U-L)' '9.950' '10.050'
[ "$(valor 'Tamaño de muestra n')" = 21 ] || e2e_falla "n is not 21"
# Accepted exactly when no criterion fails.
if grep -qE 'Fuera de límites|Índice de calidad Q|Razón s/\(U-L\)' <<<"$texto" &&
   grep -E 'Fuera de límites|Índice de calidad Q|Razón s/\(U-L\)' <<<"$texto" | grep -q 'NO CUMPLE'; then
  muestra 'LOTE RECHAZADO'
else
  muestra 'LOTE ACEPTADO'
fi
cierra '^Muestreo MIL-STD-1916$'

# ---- the sampling windows set their own sample window only: the X-R chart shows the range
# it showed before them
foto_xr "$E2E_ARTEFACTOS/xr-despues.png"
dif=$(compare -metric AE "$E2E_ARTEFACTOS/xr-antes.png" "$E2E_ARTEFACTOS/xr-despues.png" null: 2>&1 | awk '{print int($1)}')
[ -n "$dif" ] && [ "$dif" -lt 100 ] || e2e_falla "the X-R chart after the sampling windows differs in [$dif] pixels"
e2e_log "ok: the X-R chart after the sampling windows is the one before ($dif pixels apart)"
