#!/usr/bin/env bash
# A logbook that must be signed, as a user meets it: with the chart options set so that the
# newest point is checked by itself and its logbook needs a signature, opening the X-R chart
# of DIAM (whose newest point alarms) opens that logbook. Esc leaves it open without a word,
# the close box only brings the message that no signer was given; the key and password of a
# supervisor of the machine and product, ended with Enter, close it, and the sheet's row holds
# the entry and the signature.
# usage: bitacora-firma.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

prepara() {
  local ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
  # After the 18 chart items and the 48 run-rule lines: reset, newest point, signature.
  [ "$(sed -n '68p;69p' "$ajustes" | tr -d '\r' | tr '\n' ' ')" = "0 0 " ] ||
    e2e_falla "the chart settings file has another layout: $(sed -n '66,70p' "$ajustes" | tr -d '\r' | tr '\n' ' ')"
  sed -i '68s/^0/-1/;69s/^0/-1/' "$ajustes"
  # The newest point of DIAM alarms: its capability is below a minimum no process reaches.
  e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "UPDATE CXP SET CXPCPMIN = 99 WHERE CXPCARAC = 'DIAM'"
  # ADMIN supervises machine M1 and product P1: he may sign there.
  e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "UPDATE PXM SET PXMSUPV1 = 'ADMIN' WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P1'"
}

e2e_inicio
e2e_entra_admin prepara
e2e_abre_hoja_muestra

# ---- the chart opens the newest point's logbook by itself
e2e_abre_grafica 1 '^Alarma del punto [0-9]+$'
bitacora=$E2E_VENTANA
e2e_foto bitacora-firma
e2e_teclea "revisado por el supervisor"

# ---- Esc does nothing; the close box keeps the window with the message of the missing signer
e2e_tecla Escape
e2e_espera "the program to settle" e2e_ociosa
e2e_sin_mensajes
e2e_hay_ventana '^Alarma del punto [0-9]+$' || e2e_falla "Esc closed a logbook that needs a signature"
e2e_tecla alt+F4
e2e_mensaje
e2e_foto bitacora-sin-firmante
e2e_tecla Return
e2e_espera_sin_ventana '^kstr2012$'
e2e_hay_ventana '^Alarma del punto [0-9]+$' || e2e_falla "the close box closed a logbook without its signature"

# ---- the supervisor signs: key, password, Enter
E2E_VENTANA=$bitacora
e2e_espera "the logbook to have the keyboard" e2e_tiene_foco
e2e_tecla Tab
e2e_teclea ADMIN
e2e_tecla Tab
e2e_teclea "$E2E_CLAVE"
e2e_tecla Return
e2e_espera_sin_ventana '^Alarma del punto'
e2e_sin_mensajes
e2e_espera_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE BITACORA LIKE '@DIAM revisado por el supervisor \$DIAM ADMIN %'" 1

e2e_espera_ventana '^Gráfica de control$'
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_sin_mensajes
e2e_cierra
