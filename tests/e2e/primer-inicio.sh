#!/usr/bin/env bash
# The first start as a new user makes it, on a real display with real input: log in as ADMIN
# with the password printed for the fresh plant and change it, walk station, machine, product
# and format with the mouse and with Enter, type values into the sheet (a change of a stored
# value, a new row within the limits, with Home and a key in front, and with a decimal comma,
# a value beyond the capture limits, a text; the grid keeps the add-new row in view), insert
# two rows that show under the current one, close the sheet, quit, start again
# with the new password, walk the cascade again (a direct click into the station list left
# with Escape takes nothing, a station picked there is taken), and read the sheet file and
# its change log.
# usage: primer-inicio.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

# Rows shown whole below the current row of the sheet, as the main window shows them: in the
# row selectors a grid line closes every row (grey, one pixel) and the current row carries a
# black arrow; the rows below it that end at a line one row height further are whole.
filas_bajo_actual() {
  local png="$E2E_RAIZ/rejilla.png"
  e2e_principal && import -window "$E2E_PRINCIPAL" "$png" 2>/dev/null || { echo -1; return; }
  convert "$png" -crop "5x$(identify -format '%h' "$png")+8+0" +repage txt:- | awk '
    NR > 1 {
      split($1, p, "[,:]"); x = p[1]; y = p[2] + 0
      gsub(/[()]/, "", $2); split($2, c, ",")
      if (x == 0 && c[1] == c[2] && c[2] == c[3] && c[1] >= 150 && c[1] <= 180) linea[y] = 1
      if (x == 4 && c[1] < 48 && c[2] < 48 && c[3] < 48) negro[++k] = y
    }
    END {
      # the arrow: the first black between two lines of a row with another row beside it
      for (i = 1; i <= k; i++) {
        for (a = negro[i]; a > 0 && !(a in linea); a--) ;
        for (b = negro[i]; b < negro[i] + 60 && !(b in linea); b++) ;
        h = b - a
        if (a > 0 && h >= 12 && h <= 40 && ((a - h) in linea || (b + h) in linea)) break
        h = 0
      }
      if (h == 0) { print -1; exit }
      n = 0
      while ((b + (n + 1) * h) in linea) n++
      print n
    }'
}
al_menos_bajo_actual() { [ "$(filas_bajo_actual)" -ge "$1" ]; }

# Middles of the boxes of the selection lists, inside the main window (DejaVu Sans).
X_IZQ=300 X_DER=1000 Y_OPER=33 Y_ESTA=57 Y_MAQI=81
BLANCO='#FFFFFF'   # an enabled box; a disabled one is grey

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
hoja="$planta/F1/M1/P1.mdb"
filas=$(e2e_sql "$hoja" "SELECT count(*) FROM Datos")
ultima=$(e2e_sql "$hoja" "SELECT max(N) FROM Datos")
antes=$(e2e_sql "$hoja" "SELECT printf('%.3f', DIAM) FROM Datos WHERE N = $ultima")

# The files are read only while the program is not running (another process reading a
# sheet it has open is a road of its own). The sheet is open once the grid shows (white where
# the map was) and the lists are enabled again, the last step of the opening.
X_REJILLA=900 Y_REJILLA=560
blanco_en() { [ "$(e2e_color "$1" "$2")" = "$BLANCO" ]; }
espera_hoja() {
  e2e_espera "the sheet's grid" blanco_en $X_REJILLA $Y_REJILLA
  e2e_espera "the lists enabled once the sheet is open" blanco_en $X_IZQ $Y_OPER
  e2e_espera_principal
}
# Product and format with Enter, once the product list is open; then the sheet opens.
producto_y_formato() {
  e2e_espera_lista                # the product list
  e2e_tecla Return
  e2e_espera_lista                # the format list
  e2e_tecla Return
  espera_hoja
}

# ---- login: the user list is entered as the window shows; its only user asks his password,
# which must be changed
e2e_arranca "$planta"
e2e_primer_ingreso "planta-2024"

# ---- station and machine with the mouse, product and format with Enter; the lists are
# entered through the cascade, so a pick moves on
e2e_espera_lista                  # the station list
e2e_sin_mensajes
e2e_clic_lista 1
e2e_espera_lista                  # the machine list
e2e_clic_lista 1
producto_y_formato
e2e_sin_mensajes
e2e_foto hoja-abierta

# ---- the sheet opens on the add-new row, first characteristic; the last stored row gets a
# new diameter
e2e_tecla Up
e2e_teclea "10.02"
e2e_tecla Return                  # stored and logged; Enter moves right
# A new row on the add-new row: a diameter within the limits, its first digit put in front
# after Home, and a length with a decimal comma
e2e_tecla Down Left
e2e_teclea "0.01"
e2e_tecla Home
e2e_teclea "1"
e2e_tecla Return
e2e_teclea "49,9"
e2e_tecla Return
# The grid has scrolled on: the add-new row shows whole under the typed one
e2e_espera "the add-new row under the new one" al_menos_bajo_actual 1
e2e_foto fila-nueva
# Beyond the capture limits: refused, the cell stays in edit; Escape gives it up
e2e_teclea "1000000"
e2e_tecla Return Escape
# A text in a number column: a warning, and nothing stored
e2e_teclea "abc"
e2e_tecla Return
e2e_mensaje
e2e_tecla Return
e2e_espera_principal              # the keyboard is back in the sheet, not in a list
e2e_sin_mensajes
e2e_foto valores
# Two rows inserted on the new row (rows menu, "Insertar"): they follow it and are shown
e2e_menu_letra 7 i
e2e_espera_ventana '^Insertar renglones$'
e2e_tecla ctrl+a
e2e_teclea 2
e2e_tecla Return
e2e_espera_sin_ventana '^Insertar renglones$'
e2e_espera_principal
e2e_sin_mensajes
e2e_espera "the inserted rows under the current one" al_menos_bajo_actual 2
e2e_foto insertadas

# ---- quitting closes the sheet (its status monitor runs)
e2e_cierra

# ---- start again with the new password: no change is asked; the cascade to the sheet
e2e_arranca "$planta"
e2e_espera_ventana '^ADMIN$'
e2e_teclea "planta-2024"
e2e_tecla Return
e2e_espera_sin_ventana '^ADMIN$'
e2e_espera_lista                  # the station list, entered through the cascade
e2e_sin_mensajes
e2e_clic_lista 1
e2e_espera_lista                  # the pick moved on to the machine list
e2e_tecla Escape                  # entered through the cascade: Escape takes the machine too
producto_y_formato
# A direct click into the station list closes the sheet and drops the list open; closed
# with Escape it takes nothing, and the lists below stay closed
e2e_clic $X_IZQ $Y_ESTA
e2e_espera_lista
e2e_tecla Escape
e2e_espera_sin_lista
e2e_espera "the closed sheet's grid to give way" e2e_imagen_quieta "$E2E_PRINCIPAL"
e2e_igual 1 "$(blanco_en $X_IZQ $Y_MAQI && echo 0 || echo 1)" "Escape after a direct entry leaves the machine list closed"
# Dropped open again with F4 (the key goes to its box), a pick is a choice at once
e2e_tecla F4
e2e_espera_lista
e2e_clic_lista 1
e2e_espera "the machine list" e2e_lista_cambio
e2e_igual 0 "$(blanco_en $X_IZQ $Y_MAQI && echo 0 || echo 1)" "the pick enters the machine list"
e2e_tecla Return
producto_y_formato
e2e_sin_mensajes
e2e_foto hoja-de-nuevo
e2e_cierra

# ---- what the sheet file keeps: the changed diameter, the new row with the accepted values
# only
nueva=$((ultima + 1))
e2e_igual "10.020" "$(e2e_sql "$hoja" "SELECT printf('%.3f', DIAM) FROM Datos WHERE N = $ultima")" "the changed diameter"
e2e_igual "10.01|49.9||ADMIN" "$(e2e_sql "$hoja" "SELECT DIAM, LARGO, PESO, OPERADOR FROM Datos WHERE N = $nueva")" "the new row"
e2e_igual "$((filas + 3))" "$(e2e_sql "$hoja" "SELECT count(*) FROM Datos")" "one new row and two inserted"
e2e_igual "2" "$(e2e_sql "$hoja" "SELECT count(*) FROM Datos WHERE N > $nueva AND DIAM IS NULL AND FECHA = (SELECT FECHA FROM Datos WHERE N = $nueva)")" \
  "the inserted rows carry the new row's date"
log=$(e2e_sql "$hoja" "SELECT USUARIO || '|' || ACCION FROM Log ORDER BY FECHA")
e2e_log "change log: $log"
grep -q "^ADMIN|.* N=$ultima DIAM $antes .* 10.020$" <<<"$log" || e2e_falla "the change of the diameter is not logged"
e2e_igual 0 "$(grep -c -e "N=$nueva" -e LARGO -e PESO <<<"$log")" "new values and refused ones are not logged"
