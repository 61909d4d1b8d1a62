# Steps for driving the built programs on a real X display with real input, for the roads
# under tests/e2e. A road is a bash script that sources this file, calls e2e_inicio, and then
# strings steps together; every step fails the road (exit 1, with screenshots and the window
# list kept in $E2E_ARTEFACTOS) when what it waits for does not come. To add a road: copy
# primer-inicio.sh, keep its first lines, write your steps with the functions below (add new
# ones here when another road can use them), and register the script in CMakeLists.txt with
# kstr_e2e(<name> <script>). Nothing here measures time or sleeps for the program: waits poll
# for a window, its focus, its geometry or a file, with a generous bound.
#
#   e2e_inicio                 a display of its own (Xvfb, number picked free) with a window manager
#   e2e_planta_nueva DIR       a fresh plant folder; sets E2E_CLAVE to the administrator's password
#   e2e_arranca DIR            starts kstr2012 on the plant DIR; E2E_PID its process
#   e2e_arranca_estacion DIR   starts the station TAV2012 ($E2E_TAV2012) on the plant DIR; E2E_PID
#                              its process; message boxes are then looked for under its name
#   e2e_arranca_ruteador EXE DIR   starts the router EXE (TavExcel2012, TavSQL2012, TavDDE2012) on
#                              the plant DIR; E2E_PID its process, message boxes under its name
#   e2e_espera_fin PID QUE     waits for the process PID (another instance) to end
#   e2e_estacion_inicial DIR   the first starts on the plant DIR: the main program's writes the
#                              settings, the station's makes its configuration database
#   e2e_espera_portada         waits for the program's splash picture to be on screen
#   e2e_primer_ingreso CLAVE   the first login as ADMIN with $E2E_CLAVE, changed to CLAVE
#   e2e_espera_ventana TITULO  waits for a visible window whose title matches (regex) to hold the
#                              keyboard and stand still; E2E_VENTANA
#   e2e_espera_sin_ventana T   waits until no visible window's title matches
#   e2e_espera_lista           waits for an open drop-down list; E2E_LISTA_X/Y/ALTO its place
#   e2e_espera_sin_lista       waits until no drop-down list is open
#   e2e_clic_lista FILA        clicks row FILA (1 = first) of the open drop-down list
#   e2e_clic X Y               clicks at X,Y of the main window's inside
#   e2e_clic_en X Y / e2e_doble_clic_en X Y   (double) clicks at X,Y inside window $E2E_VENTANA
#   e2e_teclea TEXTO / e2e_tecla KEY...   types into / presses keys in the window with the focus
#   e2e_mensaje                waits for a message box with the keyboard; E2E_MENSAJE its window
#   e2e_sin_mensajes           fails when a message box is on screen
#   e2e_foto NOMBRE            keeps a screenshot in the artefacts
#   e2e_sql BASE CONSULTA      the answer of sqlite3 (read a file only while the program is not
#                              running: another process on a sheet it has open is no step)
#   e2e_color X Y              the colour on screen at X,Y of the main window's inside
#   e2e_espera_principal       waits for the main window to hold the keyboard
#   e2e_igual ESPERADO OBTENIDO QUE   fails when the two differ
#   e2e_cierra                 closes the program by its window and waits for it to end
set -euo pipefail

E2E_ESPERA=${E2E_ESPERA:-60}   # seconds a wait may take at most
E2E_RAIZ=$(mktemp -d "${TMPDIR:-/tmp}/kstr-e2e.XXXXXX")
E2E_ARTEFACTOS=${KSTR_ARTIFACTS:-$E2E_RAIZ}/e2e-$(basename "$0" .sh)
mkdir -p "$E2E_ARTEFACTOS"
E2E_PIDS=()

e2e_log() { echo "[e2e] $*" >&2; }

e2e_falla() {
  e2e_log "FAILED: $*"
  e2e_foto fallo || true
  xwininfo -root -tree > "$E2E_ARTEFACTOS/ventanas.txt" 2>&1 || true
  exit 1
}

e2e_fin() {
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do kill "${E2E_PIDS[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_RAIZ"
}

# Without a virtual display or real input the road cannot run: it is skipped (77); any other
# missing tool fails it.
e2e_inicio() {
  local p
  trap e2e_fin EXIT
  for p in Xvfb xdotool; do
    command -v "$p" >/dev/null || { e2e_log "SKIPPED: $p is missing (scripts/setup.sh installs it)"; exit 77; }
  done
  for p in xwininfo xprop openbox sqlite3 import convert; do
    command -v "$p" >/dev/null || e2e_falla "$p is missing: run scripts/setup.sh"
  done
  # The programs, the window manager and the tools keep their settings in the road's folder,
  # and every window draws with the fonts scripts/setup.sh installs, whatever else the machine
  # has, so the places the roads click are the same everywhere.
  export HOME="$E2E_RAIZ"
  export FONTCONFIG_FILE="$E2E_RAIZ/fonts.conf"
  cat >"$FONTCONFIG_FILE" <<FIN
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$E2E_RAIZ/fontconfig</cachedir>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
FIN
  local fd="$E2E_RAIZ/pantalla"
  # -displayfd writes the number of a display that was free, so parallel runs never meet.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fd" >"$E2E_ARTEFACTOS/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  local n=0
  until [ -s "$fd" ]; do
    sleep 0.1; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 10)) ] || e2e_falla "Xvfb did not start"
  done
  export DISPLAY=":$(head -1 "$fd")"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$E2E_RAIZ/run"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  openbox --sm-disable >"$E2E_ARTEFACTOS/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  n=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 10)) ] || e2e_falla "the window manager did not start"
  done
  e2e_log "display $DISPLAY"
}

e2e_planta_nueva() {
  local dir="$1"
  mkdir -p "$dir"
  cp -r "$E2E_PLANTILLA/." "$dir/"
  local salida
  salida=$("$E2E_KSTRPLANTA" "$dir")
  E2E_CLAVE=$(sed -n 's/.*initial password: *//p' <<<"$salida" | head -1)
  [ -n "$E2E_CLAVE" ] || e2e_falla "no password printed: $salida"
}

e2e_arranca() {
  KSTR_HOME="$1" "$E2E_KSTR2012" >>"$E2E_ARTEFACTOS/kstr2012.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
  E2E_PROGRAMA=kstr2012
}

e2e_arranca_estacion() {
  KSTR_HOME="$1" "$E2E_TAV2012" >>"$E2E_ARTEFACTOS/TAV2012.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
  E2E_PROGRAMA=TAV2012
}

e2e_arranca_ruteador() {
  E2E_PROGRAMA=$(basename "$1")
  KSTR_HOME="$2" "$1" >>"$E2E_ARTEFACTOS/$E2E_PROGRAMA.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
}

e2e_espera_fin() {
  local n=0
  while kill -0 "$1" 2>/dev/null; do
    sleep 0.2; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 5)) ] || e2e_falla "$2 did not end"
  done
}

e2e_estacion_inicial() {
  e2e_arranca "$1"
  e2e_espera_ventana '^ADMIN$'
  kill "$E2E_PID"; wait "$E2E_PID" 2>/dev/null || true
  e2e_arranca_estacion "$1"
  e2e_mensaje
  e2e_tecla Return
  e2e_espera_ventana '^Estación de Adquisición'
  e2e_termina
}

# A new plant on which the first starts of both programs have run (said once).
e2e_planta_estacion() {
  e2e_planta_nueva "$1"
  e2e_estacion_inicial "$1"
}

e2e_hay_portada() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _SPLASH && return 0
  done
  return 1
}
e2e_espera_portada() { e2e_espera "the splash" e2e_hay_portada; }

# The user list is entered as the window shows; its only user asks his password, which must
# be changed at this first login.
e2e_primer_ingreso() {
  e2e_espera_ventana '^ADMIN$'
  e2e_teclea "$E2E_CLAVE"
  e2e_tecla Return
  e2e_mensaje
  e2e_tecla Return
  e2e_espera_sin_ventana '^kstr2012$'
  e2e_espera_ventana '^ADMIN$'
  e2e_teclea "$1"
  e2e_tecla Tab
  e2e_teclea "$1"
  e2e_tecla Return
  e2e_espera_sin_ventana '^ADMIN$'
  e2e_sin_mensajes
}

# Visible windows of the program whose title (as the window manager shows it) matches the
# pattern, managed ones only (pop-up lists and menus are windows the manager does not frame),
# no splash. Not `xdotool search --pid P --name T`: that takes a window meeting either
# condition, and it reads only WM_NAME, which Qt leaves empty for a window without a title.
e2e_ventanas() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] || continue
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Normal' || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _SPLASH && continue
    echo "$w"
  done
  return 0
}

e2e_espera() {   # e2e_espera DESCRIPCION COMANDO...
  local que="$1"; shift
  local n=0
  until "$@"; do
    sleep 0.2; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 5)) ] || e2e_falla "waited in vain for $que"
    kill -0 "$E2E_PID" 2>/dev/null || e2e_falla "the program ended while waiting for $que"
  done
}

e2e_hay_ventana() { E2E_VENTANA=$(e2e_ventanas "$1" | head -1); [ -n "$E2E_VENTANA" ]; }
# The window has the keyboard: it holds the X input focus and the manager calls it active.
e2e_tiene_foco() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$E2E_VENTANA" ] &&
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$E2E_VENTANA" ]
}
e2e_geometria() { xwininfo -id "$1" 2>/dev/null | awk '/-geometry/ {print $2}'; }
# The window's place and size read the same twice over one poll step (a window being
# maximised or placed by the manager moves in between).
e2e_quieta() {
  local antes
  antes=$(e2e_geometria "$E2E_VENTANA")
  sleep 0.2
  [ -n "$antes" ] && [ "$antes" = "$(e2e_geometria "$E2E_VENTANA")" ]
}
# Waits for the window, for the program to give it the keyboard (nothing here activates it:
# a window that does not get the focus by itself fails the road) and for its geometry to
# settle, so no typed key and no click goes elsewhere.
e2e_espera_ventana() {
  e2e_espera "window '$1'" e2e_hay_ventana "$1"
  e2e_espera "window '$1' to get the keyboard" e2e_tiene_foco
  e2e_espera "window '$1' to settle" e2e_quieta
}
e2e_no_hay_ventana() { [ -z "$(e2e_ventanas "$1")" ]; }
e2e_espera_sin_ventana() { e2e_espera "window '$1' to go" e2e_no_hay_ventana "$1"; }

# Message boxes carry the program's name as title.
e2e_hay_mensaje() { E2E_MENSAJE=$(e2e_ventanas "^${E2E_PROGRAMA:-kstr2012}\$" | head -1); [ -n "$E2E_MENSAJE" ]; }
E2E_MENSAJES=0
e2e_mensaje() {
  e2e_espera "a message box" e2e_hay_mensaje
  E2E_MENSAJES=$((E2E_MENSAJES + 1))
  E2E_VENTANA=$E2E_MENSAJE
  e2e_espera "the message box to get the keyboard" e2e_tiene_foco
  e2e_foto "mensaje-$E2E_MENSAJES"
}
# No message box is on screen. Called after a wait for what the last input leads to: a box
# that input raised is modal, so it would have come before.
e2e_sin_mensajes() {
  if e2e_hay_mensaje; then e2e_falla "a message box is on screen"; fi
}

# A drop-down list is a pop-up of the program: a mapped window the manager does not frame
# (override-redirect) that is neither a menu nor a tool tip.
e2e_hay_lista() {
  local w g
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    g=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$g" || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -e _MENU -e _TOOLTIP && continue
    E2E_LISTA=$w
    E2E_LISTA_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$g")
    E2E_LISTA_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$g")
    E2E_LISTA_ALTO=$(awk '/Height:/ {print $2}' <<<"$g")
    return 0
  done
  return 1
}
e2e_espera_lista() { e2e_espera "an open drop-down list" e2e_hay_lista; }
e2e_no_hay_lista() { ! e2e_hay_lista; }
e2e_espera_sin_lista() { e2e_espera "the drop-down list to close" e2e_no_hay_lista; }

# The rows of the open list as the screen shows them, whatever the font: a column of pixels
# just inside the first cell's edge is grey down to the first row (frame, captions), then
# each row ends at a one-pixel grey grid line. Rows are as high as the first one; a taller
# stretch is the empty space below the last row. E2E_FILAS: "top bottom" of each row.
e2e_filas_lista() {
  local png="$E2E_RAIZ/lista.png"
  import -window "$E2E_LISTA" "$png" 2>/dev/null || e2e_falla "no picture of the list"
  mapfile -t E2E_FILAS < <(convert "$png" -crop "1x${E2E_LISTA_ALTO}+4+0" +repage txt:- | awk '
    NR > 1 {
      split($1, p, "[,:]"); y = p[2]
      gsub(/[()]/, "", $2); split($2, c, ",")
      gris = c[1] == c[2] && c[2] == c[3] && c[1] < 255
      if (arriba == "") { if (!gris) arriba = y; next }
      if (gris) {
        alto = y - arriba
        if (alto > 0) { if (primero == "") primero = alto; if (alto <= primero + 1) print arriba, y - 1 }
        arriba = y + 1
      }
    }')
  [ ${#E2E_FILAS[@]} -gt 0 ] || e2e_falla "no rows seen in the open list"
}
# Clicks the middle of row FILA (1 = first) of the open list.
e2e_clic_lista() {
  local fila="$1" arriba abajo
  e2e_filas_lista
  [ "$fila" -le ${#E2E_FILAS[@]} ] || e2e_falla "the list shows ${#E2E_FILAS[@]} rows, not $fila"
  read -r arriba abajo <<<"${E2E_FILAS[$((fila - 1))]}"
  xdotool mousemove --sync $((E2E_LISTA_X + 30)) $((E2E_LISTA_Y + (arriba + abajo) / 2)) click 1
}

e2e_principal() { e2e_hay_ventana '^Kestrion|^Vantrelo' && E2E_PRINCIPAL=$E2E_VENTANA; }

# Moves the pointer to X,Y inside window W, unless it is there already: xdotool's
# "mousemove --sync" waits in vain (15 seconds) for a move to where the pointer stands.
e2e_apunta() {
  local g x y X Y SCREEN WINDOW
  g=$(xwininfo -id "$1") || e2e_falla "no window $1"
  x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$g") + $2 ))
  y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$g") + $3 ))
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = "$x" ] && [ "$Y" = "$y" ] || xdotool mousemove --sync "$x" "$y"
}

e2e_clic() {
  e2e_principal || e2e_falla "no main window"
  e2e_apunta "$E2E_PRINCIPAL" "$1" "$2"
  xdotool click 1
}

e2e_clic_en() { e2e_apunta "$E2E_VENTANA" "$1" "$2"; xdotool click 1; }
e2e_doble_clic_en() { e2e_apunta "$E2E_VENTANA" "$1" "$2"; xdotool click --repeat 2 --delay 80 1; }

# Keys go to the window with the focus, one at a time with a short pause between them, as a
# quick typist sends them.
e2e_teclea() { xdotool type --delay 40 -- "$1"; }
e2e_tecla() { xdotool key --delay 60 "$@"; }

e2e_foto() { import -window root "$E2E_ARTEFACTOS/$1.png" 2>/dev/null || true; }

e2e_sql() { sqlite3 -batch "$1" "$2"; }

# Colour (#RRGGBB) of the screen at X,Y of the main window's inside.
e2e_color() {
  e2e_principal || e2e_falla "no main window"
  local g x y
  g=$(xwininfo -id "$E2E_PRINCIPAL")
  x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$g") + $1 ))
  y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$g") + $2 ))
  import -window root -crop "1x1+$x+$y" +repage -depth 8 txt:- 2>/dev/null | awk 'NR == 2 {print $3}'
}
# Waits for the main window to hold the keyboard again (after a dialog of it closed).
e2e_espera_principal() {
  e2e_espera "the main window" e2e_principal
  E2E_VENTANA=$E2E_PRINCIPAL
  e2e_espera "the main window to get the keyboard" e2e_tiene_foco
}

e2e_igual() {
  [ "$1" = "$2" ] || e2e_falla "$3: expected [$1], got [$2]"
  e2e_log "ok: $3"
}

e2e_cierra() {
  e2e_principal || e2e_falla "no main window to close"
  xdotool windowactivate --sync "$E2E_PRINCIPAL" key alt+F4
  local n=0
  while kill -0 "$E2E_PID" 2>/dev/null; do
    sleep 0.2; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 5)) ] || e2e_falla "the program did not end"
  done
}

# Steps shared by the window roads
#
#   e2e_entra_admin [CMD...]   a fresh plant in $E2E_RAIZ/planta (E2E_PLANTA, E2E_HOJA the sample
#                              sheet; CMD run on it first), the program started, ADMIN logged in with the printed
#                              password changed to "planta-2024" (E2E_CLAVE); the station list is open
#   e2e_abre_hoja_muestra      station, machine, product and format taken with Enter: the sample
#                              sheet F1/M1/P1 (E2E_HOJA) is open, no list and no message box on screen
#   e2e_abre_grafica N TITULO  chart N by its button (on the current column), its window TITULO shown
#   e2e_clic_hasta QUE X Y CMD...  clicks X,Y of the main window until CMD holds
#   e2e_clic_etiqueta N K      waits for N labels on the plant map and clicks the K-th from the left
#   e2e_etiquetas_idas         true when the labels seen at the last e2e_clic_etiqueta are gone
#   e2e_imagen_quieta W        true when window W's picture reads the same twice over a poll step
#   e2e_colores W              the number of colours in window W's picture
#   e2e_menu N K               opens menu N of the main window's bar (1 = first) with the keyboard
#                              (Alt, arrows) and chooses its K-th enabled entry
#   e2e_menu_letra N LETRA     the same, choosing the entry by its underlined letter
#   e2e_espera_otra TITULO W...  waits for a window whose title matches, other than the windows W,
#                              to hold the keyboard and stand still; E2E_VENTANA
#   e2e_espera_archivo F       waits for file F to exist and be non-empty
#   e2e_espera_sql BASE CONSULTA ESPERADO   waits for the query's answer to read ESPERADO
E2E_NUEVA_CLAVE=planta-2024

e2e_entra_admin() {
  E2E_PLANTA="$E2E_RAIZ/planta"
  e2e_planta_nueva "$E2E_PLANTA"
  E2E_HOJA="$E2E_PLANTA/F1/M1/P1.mdb"
  [ $# -eq 0 ] || "$@"
  e2e_arranca "$E2E_PLANTA"
  e2e_primer_ingreso "$E2E_NUEVA_CLAVE"
  E2E_CLAVE="$E2E_NUEVA_CLAVE"
  e2e_espera_lista                  # the station list, guided
  e2e_principal || e2e_falla "no main window after the login"
}

e2e_abre_hoja_muestra() {
  local i
  for i in estación máquina producto formato; do
    e2e_espera_lista
    e2e_tecla Return
    [ "$i" = formato ] || e2e_espera "the list after the $i" e2e_lista_cambio
  done
  e2e_espera_sin_lista
  e2e_sin_mensajes
  e2e_espera "the sheet to have the keyboard" e2e_principal_con_foco
  e2e_espera "the sheet's samples on screen" e2e_hoja_vista
  e2e_espera "the sheet to be loaded" e2e_ociosa
}
# The main window shows samples: values within their limits are drawn in the colour code's green.
e2e_hoja_vista() {
  local png="$E2E_RAIZ/principal.png"
  import -window "$E2E_PRINCIPAL" "$png" 2>/dev/null || return 1
  [ "$(convert "$png" -fill black +opaque '#008F00' -format '%[fx:maxima.g > 0]' info:)" = 1 ]
}
# The program is idle: its processor time stays the same for a second and a half, longer
# than the pause the program makes by itself while it opens a sheet (one second, with nothing
# done). This follows a sign that the work began; keys typed then reach the widget that has
# the keyboard.
e2e_cpu() { awk '{print $14 + $15}' "/proc/$E2E_PID/stat" 2>/dev/null; }
e2e_ociosa() {
  local antes i
  antes=$(e2e_cpu)
  [ -n "$antes" ] || return 1
  for i in 1 2 3; do
    sleep 0.5
    [ "$antes" = "$(e2e_cpu)" ] || return 1
  done
}
# The list window seen last was closed and, while the cascade goes on, another opened.
e2e_lista_cambio() {
  local antes=$E2E_LISTA
  if e2e_hay_lista && [ "$E2E_LISTA" != "$antes" ]; then return 0; fi
  E2E_LISTA=$antes
  return 1
}
e2e_principal_con_foco() {
  e2e_principal && E2E_VENTANA=$E2E_PRINCIPAL && e2e_tiene_foco
}

e2e_menu() {
  local k="$2" i
  e2e_abre_menu "$1" e2e_hay_menu
  for ((i = 1; i < k; i++)); do e2e_tecla Down; done
  e2e_tecla Return
}
# Opens menu N of the main window's bar with the keyboard and chooses the entry of the
# underlined letter LETRA. Opened a second time, a menu's window no longer says it is a pop-up
# menu: a shown window of the program that the manager does not frame is taken for it.
e2e_menu_letra() {
  e2e_abre_menu "$1" e2e_menu_abierto
  e2e_tecla "$2"
}
# Opens menu N with Alt and the arrows, then waits until PRUEBA sees it open.
e2e_abre_menu() {
  local n="$1" prueba="$2" i
  e2e_espera "the main window to have the keyboard" e2e_principal_con_foco
  e2e_tecla alt
  for ((i = 1; i < n; i++)); do e2e_tecla Right; done
  e2e_tecla Down
  e2e_espera "the menu to open" "$prueba"
}
e2e_menu_abierto() {
  local w
  e2e_hay_menu && return 0
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
e2e_hay_menu() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -e _POPUP_MENU -e _DROPDOWN_MENU && return 0
  done
  return 1
}

# An open drop-down list other than window $1 (the one that was open before).
e2e_hay_otra_lista() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    [ "$w" != "$1" ] || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -e _MENU -e _TOOLTIP && continue
    e2e_hay_lista && return 0
  done
  return 1
}

# The picture of window $1 reads the same twice over one poll step: what the last input
# started has been drawn.
e2e_imagen_quieta() {
  local antes
  antes=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
  sleep 0.3
  [ "$antes" = "$(import -window "$1" rgb:- 2>/dev/null | md5sum)" ]
}
e2e_colores() { import -window "$1" png:- 2>/dev/null | identify -format '%k' -; }

# Chart button N stands in the column at the right of the sheet (its place is laid out in
# twips from the window's size, whatever the font): the first column is 99 pixels from the
# right edge, each button 37 pixels below the one above, the first under the lists. The
# buttons show once the sheet is open, so the click is repeated, every two seconds, until the
# chart window comes; a chart already open is shown again, not opened twice.
e2e_abre_grafica() {
  local n="$1" titulo="$2" ancho
  e2e_principal || e2e_falla "no main window"
  ancho=$(xwininfo -id "$E2E_PRINCIPAL" | awk '/Width:/ {print $2}')
  e2e_clic_hasta "chart $n" $((ancho - 81)) $((70 + 37 * n)) e2e_hay_ventana "$titulo"
  e2e_espera_ventana "$titulo"
}

# Clicks X,Y of the main window, again every two seconds, until COMMAND holds: for a control
# that takes clicks only once the program has finished what it was doing (a sheet opening
# disables the lists and shows the chart buttons at its end).
e2e_clic_hasta() {   # e2e_clic_hasta DESCRIPCION X Y COMANDO...
  local que="$1" x="$2" y="$3"
  shift 3
  E2E_INTENTO=0
  e2e_espera "$que" e2e_intento_clic "$x" "$y" "$@"
}
e2e_intento_clic() {
  local x="$1" y="$2"
  shift 2
  "$@" && return 0
  (( E2E_INTENTO++ % 10 == 0 )) && e2e_clic "$x" "$y"
  return 1
}

# The labels of the plant map as the screen shows them: the pixels of the label text colour of
# the default palette (dark green) in the main window's picture, one label per run of columns
# that hold them. E2E_ETIQUETAS: "x y" of the middle of each label (window coordinates), left
# to right.
e2e_etiquetas_mapa() {
  e2e_principal || return 1
  local mascara="$E2E_RAIZ/mapa.png" alto x0 x1 y0 y1
  import -window "$E2E_PRINCIPAL" png:- 2>/dev/null |
    convert - -fill black +opaque '#008F00' -fill white -opaque '#008F00' "$mascara" 2>/dev/null || return 1
  alto=$(identify -format '%h' "$mascara")
  E2E_ETIQUETAS=() E2E_CAJAS=()
  # columns, then the rows of each run of columns, holding a pixel of the colour
  while read -r x0 x1; do
    read -r y0 y1 < <(convert "$mascara" -crop "$((x1 - x0 + 1))x${alto}+${x0}+0" +repage -scale "1x${alto}!" \
      -depth 16 txt:- | awk -F'[,:() ]+' 'NR > 1 && $4 > 0 { if (a == "") a = $2; b = $2 } END { print a, b }')
    [ -n "$y0" ] && E2E_ETIQUETAS+=("$(((x0 + x1) / 2)) $(((y0 + y1) / 2))") && E2E_CAJAS+=("$x0 $y0 $x1 $y1")
  done < <(convert "$mascara" -scale "$(identify -format '%w' "$mascara")x1!" -depth 16 txt:- | awk -F'[,:() ]+' '
    NR > 1 && $4 > 0 { if (n && $1 - b > 12) { print a, b; n = 0 } if (!n) a = $1; b = $1; n = 1 }
    END { if (n) print a, b }')
  [ ${#E2E_ETIQUETAS[@]} -gt 0 ]
}
# Waits for the map to show N labels and clicks label K (1 = leftmost); E2E_CAJAS_VISTAS keeps
# the boxes of the N labels for e2e_etiquetas_idas.
e2e_clic_etiqueta() {
  local n="$1" k="$2" x y
  e2e_espera "$n labels on the map" e2e_hay_etiquetas "$n"
  E2E_CAJAS_VISTAS=("${E2E_CAJAS[@]}")
  read -r x y <<<"${E2E_ETIQUETAS[$((k - 1))]}"
  e2e_clic "$x" "$y"
}
# The labels seen at the last e2e_clic_etiqueta (E2E_CAJAS_VISTAS) are gone from where they
# stood: no pixel of the label colour is left in their boxes. Not "no label colour anywhere":
# an open sheet shows its limits in that colour too.
e2e_etiquetas_idas() {
  e2e_principal || return 1
  local png="$E2E_RAIZ/idas.png" c x0 y0 x1 y1
  import -window "$E2E_PRINCIPAL" "$png" 2>/dev/null || return 1
  for c in "${E2E_CAJAS_VISTAS[@]}"; do
    read -r x0 y0 x1 y1 <<<"$c"
    [ "$(convert "$png" -crop "$((x1 - x0 + 1))x$((y1 - y0 + 1))+$x0+$y0" +repage -fill black +opaque '#008F00' \
      -format '%[fx:maxima.g > 0]' info: 2>/dev/null)" = 0 ] || return 1
  done
}
e2e_hay_etiquetas() { e2e_etiquetas_mapa && [ ${#E2E_ETIQUETAS[@]} -eq "$1" ]; }
e2e_no_hay_etiquetas() { ! e2e_etiquetas_mapa; }
e2e_hay_otra() {
  local titulo="$1" w x; shift
  for w in $(e2e_ventanas "$titulo"); do
    for x in "$@"; do [ "$w" = "$x" ] && continue 2; done
    E2E_VENTANA=$w
    return 0
  done
  return 1
}
e2e_espera_otra() {
  local titulo="$1"; shift
  e2e_espera "a new window '$titulo'" e2e_hay_otra "$titulo" "$@"
  e2e_espera "window '$titulo' to get the keyboard" e2e_tiene_foco
  e2e_espera "window '$titulo' to settle" e2e_quieta
}

e2e_archivo_listo() { [ -s "$1" ]; }
e2e_espera_archivo() { e2e_espera "file $1" e2e_archivo_listo "$1"; }

e2e_sql_es() { [ "$(e2e_sql "$1" "$2" 2>/dev/null)" = "$3" ]; }
e2e_espera_sql() {
  e2e_espera "[$3] from $2" e2e_sql_es "$1" "$2" "$3"
  e2e_log "ok: $2 = $3"
}
# Clicks at X,Y of a window laid out at BASE_W x BASE_H pixels and scaled with its size (the
# configurator and its listing window place their controls so).
e2e_clic_escalado() {
  local w="$1" x="$2" y="$3" bw="$4" bh="$5" g ancho alto
  g=$(xwininfo -id "$w")
  ancho=$(awk '/Width:/ {print $2}' <<<"$g"); alto=$(awk '/Height:/ {print $2}' <<<"$g")
  xdotool mousemove --window "$w" --sync $((x * ancho / bw)) $((y * alto / bh)) click 1
}
# Waits until window W is no longer shown.
e2e_ventana_ida() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
e2e_espera_sin_ventana_id() { e2e_espera "window $1 to go" e2e_ventana_ida "$1"; }

# Colour (#RRGGBB) of the screen at X,Y inside window W (any program's window).
e2e_color_en() {
  local g x y
  g=$(xwininfo -id "$1")
  x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$g") + $2 ))
  y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$g") + $3 ))
  import -window root -crop "1x1+$x+$y" +repage -depth 8 txt:- 2>/dev/null | awk 'NR == 2 {print $3}'
}
e2e_color_es() { [ "$(e2e_color_en "$1" "$2" "$3")" = "$4" ]; }
# Waits for the colour at X,Y of window W to read C.
e2e_espera_color() { e2e_espera "colour $4 at $2,$3" e2e_color_es "$@"; }
# Ends the program with SIGTERM, as a session does, and waits for it; fails unless it ends
# with status 0.
e2e_termina() {
  kill -TERM "$E2E_PID"
  local estado=0
  wait "$E2E_PID" || estado=$?
  [ "$estado" -eq 0 ] || e2e_falla "the program ended with status $estado after SIGTERM"
}

# The converter Kvert2012 ($E2E_KVERT2012) with DIR as its program folder; E2E_PID its process;
# message boxes are then looked for under its name.
e2e_arranca_convertidor() {
  KSTR_HOME="$1" "$E2E_KVERT2012" >>"$E2E_ARTEFACTOS/Kvert2012.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
  E2E_PROGRAMA=Kvert2012
}

# e2e_arranca_remendo DIR: starts the repair tool Remendo2012 ($E2E_REMENDO2012) on the plant
# DIR; E2E_PID its process; message boxes are then looked for under its name.
e2e_arranca_remendo() {
  KSTR_HOME="$1" "$E2E_REMENDO2012" >>"$E2E_ARTEFACTOS/Remendo2012.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
  E2E_PROGRAMA=Remendo2012
}

# e2e_abridor_grabador FILE: the desktop's opener (xdg-open, the one the desktop services call)
# is a stand-in first on the PATH that notes what it is given, one line a request, in FILE.
e2e_abridor_grabador() {
  mkdir -p "$E2E_RAIZ/bin"
  cat >"$E2E_RAIZ/bin/xdg-open" <<FIN
#!/bin/sh
printf '%s\n' "\$*" >>"$1"
FIN
  chmod +x "$E2E_RAIZ/bin/xdg-open"
  export PATH="$E2E_RAIZ/bin:$PATH"
  : >"$1"
}
# e2e_abierto_ultimo FILE: the path of the last request the recording opener noted in FILE.
e2e_abierto_ultimo() {
  /usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1].removeprefix("file://")))' \
    "$(tail -1 "$1")"
}
# e2e_dibuja_pagina PAGE NAME: the HTML page as headless Chromium draws it, into the artefact
# NAME.png (nothing when Chromium is missing).
e2e_dibuja_pagina() {
  command -v chromium >/dev/null || return 0
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1400,900 \
    --user-data-dir="$E2E_RAIZ/chromium" --screenshot="$E2E_ARTEFACTOS/$2.png" "file://$1" \
    >>"$E2E_ARTEFACTOS/chromium.log" 2>&1 || e2e_log "chromium could not draw the page"
}

# e2e_servidor_correo: the test mail server (aiosmtpd, tests/support/servidor_smtp.py) on a free
# port of 127.0.0.1, E2E_PUERTO_CORREO, keeping what it receives in the maildir E2E_BUZON;
# E2E_PUERTO_CERRADO is another free port on which nothing listens.
e2e_puerto_libre() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
e2e_servidor_correo() {
  local apoyo n=0
  apoyo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)"
  /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null || e2e_falla "python3-aiosmtpd is missing: run scripts/setup.sh"
  E2E_PUERTO_CORREO=$(e2e_puerto_libre)
  E2E_PUERTO_CERRADO=$(e2e_puerto_libre)
  E2E_BUZON="$E2E_RAIZ/buzon"
  mkfifo "$E2E_RAIZ/smtp.in"
  /usr/bin/python3 "$apoyo/servidor_smtp.py" --port "$E2E_PUERTO_CORREO" --mailbox "$E2E_BUZON" \
    <"$E2E_RAIZ/smtp.in" >"$E2E_RAIZ/smtp.out" 2>"$E2E_ARTEFACTOS/smtp.log" &
  E2E_PIDS+=($!)
  exec 9>"$E2E_RAIZ/smtp.in"
  until grep -q READY "$E2E_RAIZ/smtp.out" 2>/dev/null; do
    sleep 0.2; n=$((n + 1)); [ $n -lt 150 ] || e2e_falla "the SMTP server did not start"
  done
}
# e2e_correo_a PUERTO: the plant's mail settings (ZUL/KTMail.xml) send by SMTP to 127.0.0.1:PUERTO.
e2e_correo_a() {
  cat >"$E2E_PLANTA/ZUL/KTMail.xml" <<FIN
<Content1>
<Subject>Reporte de la planta</Subject>
<Body>Se adjunta %1</Body>
</Content1>
<Method>SMTP</Method>
<SmtpHost>127.0.0.1</SmtpHost>
<SmtpPort>$1</SmtpPort>
<SmtpTls>no</SmtpTls>
<From>kstr@planta.test</From>
FIN
}

# Window $1 stands above window $2 in the manager's stacking order.
e2e_encima() {
  local pila a b i=0 w
  pila=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $pila; do
    i=$((i + 1))
    [ $((w)) -eq "$1" ] && a=$i
    [ $((w)) -eq "$2" ] && b=$i
  done
  [ -n "${a:-}" ] && [ -n "${b:-}" ] && [ "$a" -gt "$b" ]
}
