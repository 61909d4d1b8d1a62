#!/usr/bin/env bash
# The characteristic editor picks a lookup list and an instrument connection made on the spot,
# on a real display with real input: log in and open the sheet, open the configurator from
# the menu, go to the characteristic and open its settings (the general row), write a new
# list in lower case in the lookup list editor and, in the editor opened again, take it back
# with a double click, choose automatic capture, write a connection in the connection editor
# and take it back, accept, close the program and read the catalog.
# usage: conexiones-listas.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
cat="$planta/KSTR2012.MDB"

# ---- login with the printed password, changed; the lists walk to the sheet
e2e_arranca "$planta"
e2e_primer_ingreso "planta-2024"
for paso in clic clic Return Return; do
  e2e_espera_lista
  if [ $paso = clic ]; then e2e_clic_lista 1; else e2e_tecla Return; fi
done
e2e_espera_sin_lista
e2e_sin_mensajes

# ---- DIAM made the sheet's current column (a cell of it clicked), then the configurator from
# the first menu; the characteristic box shows the format's characteristics, and the settings
# button opens DIAM's (the general row: No)
e2e_clic 355 160
e2e_clic 15 8
e2e_tecla Down Return
e2e_espera_ventana 'Configurador'
e2e_clic_en 612 86
e2e_clic_en 576 62
e2e_mensaje
e2e_tecla Return
e2e_espera_ventana 'Parámetros de la característica'
cxp=$E2E_VENTANA

# ---- a new list typed in lower case into the values grid, then the editor opened again
# shows it and a double click on it hands it back (the catalog is read once the program
# has ended: another process sees its writes only then)
e2e_clic_en 211 386                # the list button (manual capture)
e2e_espera_ventana 'Listas de valores'
e2e_clic_en 190 64                 # the values grid's new row, list name
e2e_teclea "colores"
e2e_tecla Return
e2e_sin_mensajes
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Listas de valores'
e2e_espera_ventana 'Parámetros de la característica'
e2e_clic_en 211 386
e2e_espera_ventana 'Listas de valores'
e2e_doble_clic_en 62 64            # the first list
e2e_sin_mensajes
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Listas de valores'

# ---- automatic capture, a new connection with its defaults, taken back with a double click
e2e_espera_ventana 'Parámetros de la característica'
e2e_clic_en 173 358
e2e_clic_en 211 414                # the connection button
e2e_espera_ventana 'Conexiones de instrumentos'
e2e_clic_en 57 65                  # the new row's key
e2e_teclea "BAL1"
e2e_tecla Return
e2e_doble_clic_en 57 65            # the row just written
e2e_sin_mensajes
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Conexiones de instrumentos'
e2e_foto ajustes

# ---- accept, close the configurator and the program, and read the catalog
e2e_espera_ventana 'Parámetros de la característica'
e2e_clic_en 776 661                # Aceptar
e2e_espera_sin_ventana 'Parámetros de la característica'
e2e_espera_ventana 'Configurador'
e2e_sin_mensajes
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador'
e2e_sin_mensajes
e2e_cierra
e2e_igual "COLORES|..|1.0" "$(e2e_sql "$cat" "SELECT AXCTABLA || '|' || AXCCLAVE || '|' || AXCVALOR FROM AXC")" \
  "the new list, in upper case, with its default code and value"
e2e_igual "BAL1|..|RS-232|9600|N|8|1|1|1|1|1024|1|127.0.0.1|1007|1|10|No" "$(e2e_sql "$cat" "SELECT INSCLAVE || '|' || \
  INSDESCR || '|' || INSTIPOC || '|' || INSBAUDI || '|' || INSPARID || '|' || INSBDATO || '|' || INSBPARO || '|' || \
  INSHNDSH || '|' || INSDTRA || '|' || INSRTSA || '|' || INSBUFFE || '|' || INSRCVTH || '|' || INSRMTIP || '|' || \
  INSTCPPR || '|' || INSINICI || '|' || INSTERMI || '|' || INSTABLA FROM INS")" "the new connection with its defaults"
e2e_igual "COLORES|BAL1|A" "$(e2e_sql "$cat" "SELECT CXPCATAL || '|' || CXPEQUIP || '|' || CXPCAPTU FROM CXP \
  WHERE CXPMAQUI = '***' AND CXPPRODU = '***' AND CXPCARAC = 'DIAM'")" "the settings of DIAM"
