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
}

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
e2e_hay_mensaje() { E2E_MENSAJE=$(e2e_ventanas '^kstr2012$' | head -1); [ -n "$E2E_MENSAJE" ]; }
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

e2e_clic() {
  e2e_principal || e2e_falla "no main window"
  xdotool mousemove --window "$E2E_PRINCIPAL" --sync "$1" "$2" click 1
}

e2e_clic_en() { xdotool mousemove --window "$E2E_VENTANA" --sync "$1" "$2" click 1; }
e2e_doble_clic_en() { xdotool mousemove --window "$E2E_VENTANA" --sync "$1" "$2" click --repeat 2 --delay 80 1; }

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
