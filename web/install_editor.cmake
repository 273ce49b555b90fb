# Installs the page's npm dependencies (the molecule editor, the 3D viewer) from the lock file into
# BINARY/node_modules, without running any package's scripts. A failure (no registry in reach) is
# reported, not fatal: the page then works without them. The stamp records the outcome, so that a build without the
# registry does not try again until the lock file changes.
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${BINARY})
execute_process(COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --fetch-retries=1
                        --fetch-timeout=30000
                WORKING_DIRECTORY ${BINARY} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output TIMEOUT 240)
if(result EQUAL 0 AND EXISTS ${BINARY}/node_modules/jsme-editor/jsme.nocache.js
   AND EXISTS ${BINARY}/node_modules/3dmol/build/3Dmol-min.js)
  file(WRITE ${STAMP} "installed\n")
else()
  message(WARNING "npm could not install the molecule editor and the 3D viewer (${result}); the "
                  "lab page takes SMILES only and draws flat:\n${output}")
  file(WRITE ${STAMP} "not installed: ${result}\n")
endif()
