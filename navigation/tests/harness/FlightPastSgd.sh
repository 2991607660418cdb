# Sourced by the flight log tests: flight_past_sgd <program folder> <user folder> writes the
# start-up flight into the user folder with the aircraft a tenth of the SFO-SGD leg beyond
# the sample plan's third node (the SGD VOR), naming the plan with its departure at 10:00.
# The first tracking ticks then reach SFO and SGD. Needs fail() from the sourcing script.
flight_past_sgd() {
  local plan="$1/FlightPlans/USA/KSFOtoKSTS.Pln" flights="$2/kestro/Flights/USA"
  [ -f "$plan" ] || fail "the sample plan $plan was not generated"
  value() { sed -n "s/^$1=\(-\{0,1\}[0-9]*\).*/\1/p" "$plan" | head -n 1; }
  local sfo_x sfo_z sgd_x sgd_z pos_x pos_z
  sfo_x=$(value ptX1) sfo_z=$(value ptY1) sgd_x=$(value ptX2) sgd_z=$(value ptY2)
  read -r pos_x pos_z < <(awk -v ax="$sfo_x" -v az="$sfo_z" -v bx="$sgd_x" -v bz="$sgd_z" \
    'BEGIN { printf "%d %d\n", bx + (bx - ax) / 10, bz + (bz - az) / 10 }')
  mkdir -p "$flights"
  sed -e "s/^fmPosX=.*/fmPosX=$pos_x/" -e "s/^fmPosZ=.*/fmPosZ=$pos_z/" \
    "$1/Flights/USA/startup.flt" | tr -d '\r' >"$flights/startup.flt"
  printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\nnode00ATA=600\nnode00AFR=27892\n' \
    >>"$flights/startup.flt"
}
