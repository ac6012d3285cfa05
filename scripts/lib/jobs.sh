# Sourced by the build scripts: fray_jobs prints how many compile jobs to run, one per core but no
# more than memory allows (the heaviest units take about 1.2 GB), or FRAY_JOBS when it is set.
fray_jobs() {
  if [ -n "${FRAY_JOBS:-}" ]; then
    echo "$FRAY_JOBS"
    return
  fi
  local jobs mem_jobs
  jobs=$(nproc)
  mem_jobs=$(awk '/MemAvailable/ { print int($2 / 1200000) }' /proc/meminfo 2>/dev/null || echo "$jobs")
  if [ "${mem_jobs:-0}" -ge 1 ] && [ "$mem_jobs" -lt "$jobs" ]; then
    jobs=$mem_jobs
  fi
  echo "$jobs"
}
