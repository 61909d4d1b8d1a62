#!/usr/bin/env bash
# The station's reading road on a real display: two instruments on socat pseudo terminals
# (COM1, COM2 named in KTInstal.ZUL) and one behind a TCP listener on 127.0.0.1 send their
# records, and a filling machine on COM4 counts containers and sends a weight; each reading appears as a line in its port's monitor and its label counts it; after
# SIGTERM each sheet holds exactly the readings recorded, and every file is whole. A burst of
# 200 records in one write and a TCP packet of three joined records lose nothing; a box shown
# at the start does not keep SIGTERM from ending the station.
# usage: estacion-lecturas.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v socat >/dev/null || e2e_falla "socat is missing: run scripts/setup.sh"
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
tav="$planta/TavConf2012.mdb" cat="$planta/KSTR2012.MDB"

# ---- the main program's first start writes the settings; the station's makes its database
e2e_estacion_inicial "$planta"

# ---- instruments: two pty pairs and a TCP listener that sends what is appended to a file
for n in 1 2 4; do
  socat pty,raw,echo=0,link="$E2E_RAIZ/com${n}a" pty,raw,echo=0,link="$E2E_RAIZ/com${n}b" 2>>"$E2E_ARTEFACTOS/socat.log" &
  E2E_PIDS+=($!)
done
: >"$E2E_RAIZ/red.txt"
tcp=""
for intento in $(seq 1 20); do
  p=$(( 20000 + RANDOM % 30000 ))
  # Each connection gets the file from its start and then what is appended.
  socat TCP-LISTEN:$p,bind=127.0.0.1,reuseaddr,fork SYSTEM:"exec tail -c +1 -f '$E2E_RAIZ/red.txt'" 2>>"$E2E_ARTEFACTOS/socat.log" &
  pid=$!
  n=0
  until socat -u OPEN:/dev/null TCP:127.0.0.1:$p 2>/dev/null; do
    sleep 0.1; n=$((n + 1)); kill -0 $pid 2>/dev/null && [ $n -lt 50 ] || break
  done
  if kill -0 $pid 2>/dev/null; then tcp=$p; E2E_PIDS+=($pid); break; fi
done
[ -n "$tcp" ] || e2e_falla "no TCP listener"
n=0
until [ -e "$E2E_RAIZ/com1a" ] && [ -e "$E2E_RAIZ/com2a" ] && [ -e "$E2E_RAIZ/com4a" ]; do
  sleep 0.1; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 10)) ] || e2e_falla "socat made no ptys"
done
printf 'COM1=%s\r\nCOM2=%s\r\nCOM4=%s\r\n' "$E2E_RAIZ/com1a" "$E2E_RAIZ/com2a" "$E2E_RAIZ/com4a" >>"$planta/ZUL/KTInstal.ZUL"
e2e_sql "$cat" "INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI) VALUES
  ('BAL', 'RS-232', '9600', 'N', '8', '1', '13'), ('MTSX', 'RS-232', '9600', 'N', '8', '1', '10');
  INSERT INTO INS (INSCLAVE, INSTIPOC, INSRMTIP, INSTCPPR, INSTERMI) VALUES ('RED', 'TCP/IP', '127.0.0.1', $tcp, 13)"
e2e_sql "$tav" "INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES
  (1, 'Calibrador', 'BAL', -1), (2, 'Báscula', 'BAL', -1), (3, 'Balanza en red', 'RED', -1), (4, 'Llenadora', 'MTSX', -1);
  INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, 1, ''), (2, 1, ''), (3, 1, ''), (4, 1, '');
  INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, EAdic1, EAVal1, DTMP) VALUES
  (1, 1, 1, 'ADMIN', 'E1', 'F1', 'M1', 'P1', 'LECT1', 'LOTE', 'A17', 0),
  (2, 1, 1, 'ADMIN', 'E1', 'F1', 'M2', 'P1', 'LECT1', '', '', 0),
  (3, 1, 1, 'ADMIN', 'E1', 'F1', 'M3', 'P1', 'LECT1', '', '', 0),
  (4, 1, 1, 'ADMIN', 'E1', 'F1', 'M4', 'P1', 'LECT1', '', '', 0)"

# The three sheets in the data folder (item 5 of KTDirec.ZUL).
datos=$(tr -d '\r' <"$planta/ZUL/KTDirec.ZUL" | sed -n 5p)
[ -n "$datos" ] || e2e_falla "no data folder in KTDirec.ZUL"
for m in M1 M2 M3 M4; do
  mkdir -p "$datos/F1/$m"
  e2e_sql "$datos/F1/$m/P1.MDB" "CREATE TABLE [Datos] ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL,
    [TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [LECT1] DOUBLE, [LOTE] TEXT(14))"
done

lampara() { echo 771 $((102 + ($1 - 1) * 24)); }
verde='#00FF00'
e2e_arranca_estacion "$planta"
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
for p in 1 2 3 4; do e2e_espera_color "$estacion" $(lampara $p) "$verde"; done
e2e_sin_mensajes

# ---- two records in one burst on COM1, one on COM2 cut by silence, two arrivals over TCP
printf '12,5\r13\r' >"$E2E_RAIZ/com1b"
printf '7.25' >"$E2E_RAIZ/com2b"
printf '21' >>"$E2E_RAIZ/red.txt"
filas() { e2e_sql "$datos/F1/$1/P1.MDB" "SELECT group_concat(LECT1 || '/' || ifnull(LOTE, '-'), ' ') FROM (SELECT * FROM Datos ORDER BY N)"; }
e2e_espera_sql "$datos/F1/M1/P1.MDB" "SELECT count(*) FROM Datos WHERE LOTE IS NOT NULL" 2
e2e_espera_sql "$datos/F1/M2/P1.MDB" "SELECT count(*) FROM Datos" 1
e2e_espera_sql "$datos/F1/M3/P1.MDB" "SELECT count(*) FROM Datos" 1
e2e_sin_mensajes
e2e_foto lecturas-puerto-1
# The page of port 2 shows its line, cut by silence, and its counts.
e2e_clic_en 60 100   # the tab of port 2
e2e_foto lecturas-puerto-2

# ---- the filling machine: two containers ask once for a weight, which is recorded
printf 'TAH\r\nTAH\r\n' >"$E2E_RAIZ/com4b"
e2e_igual "AR365" "$(timeout "$E2E_ESPERA" head -c 7 "$E2E_RAIZ/com4b" | tr -d '\r\n')" "the filling machine asked for its weight"
printf 'AB   12.5\r\n' >"$E2E_RAIZ/com4b"
e2e_espera_sql "$datos/F1/M4/P1.MDB" "SELECT count(*) FROM Datos" 1
e2e_clic_en 108 100   # the tab of port 4
e2e_foto lecturas-llenadora
e2e_sin_mensajes

# ---- 200 records of 7 bytes in one write on COM2, three joined records in one TCP packet
rafaga=""
for k in $(seq 0 199); do rafaga+=$(printf '%d.%03d\r' $((10 + k / 1000)) $((k % 1000))); done
[ ${#rafaga} -eq 1400 ] || e2e_falla "the burst is ${#rafaga} bytes"
printf '%s' "$rafaga" >"$E2E_RAIZ/com2b"
printf '30.010\r\n30.020\r\n30.030\r\n' >>"$E2E_RAIZ/red.txt"
e2e_espera_sql "$datos/F1/M2/P1.MDB" "SELECT count(*) FROM Datos" 201
e2e_espera_sql "$datos/F1/M3/P1.MDB" "SELECT count(*) FROM Datos" 4
e2e_clic_en 60 100   # the tab of port 2
e2e_foto lecturas-rafaga
e2e_clic_en 84 100   # the tab of port 3
e2e_foto lecturas-paquete
e2e_sin_mensajes

e2e_termina
e2e_igual "12.5/A17 13.0/A17" "$(filas M1)" "the sheet of port 1"
e2e_igual "7.25/-" "$(e2e_sql "$datos/F1/M2/P1.MDB" "SELECT LECT1 || '/' || ifnull(LOTE, '-') FROM Datos ORDER BY N LIMIT 1")" \
  "the sheet of port 2, its record cut by silence"
# The burst: every value, in order, none cut.
e2e_igual "200 0 10.0 10.199" "$(e2e_sql "$datos/F1/M2/P1.MDB" "SELECT count(*), sum(salto != 1), min(LECT1), max(LECT1) FROM
  (SELECT LECT1, round((LECT1 - lag(LECT1) OVER (ORDER BY N)) * 1000) AS salto FROM Datos WHERE N > 1)" | tr '|' ' ')" \
  "the burst on port 2"
e2e_igual "21.0/- 30.01/- 30.02/- 30.03/-" "$(filas M3)" "the sheet of the TCP port"
e2e_igual "12.5/-" "$(filas M4)" "the sheet of the filling machine"
for m in M1 M2 M3 M4; do
  e2e_igual ok "$(e2e_sql "$datos/F1/$m/P1.MDB" "PRAGMA integrity_check")" "the sheet F1/$m/P1 is whole"
done
e2e_igual ok "$(e2e_sql "$tav" "PRAGMA integrity_check")" "the configuration database is whole"

# ---- a box of the start does not keep SIGTERM from ending the station; a damaged
# TavDirec.ZUL is told and names no new database
printf 'basura sin ruta\r\n' >"$planta/ZUL/TavDirec.ZUL"
e2e_arranca_estacion "$planta"
e2e_mensaje
e2e_termina
e2e_igual "" "$(find "$planta" "$PWD" -maxdepth 1 -iname 'basura*')" "no database under the damaged file's line"
