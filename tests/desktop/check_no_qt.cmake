# Fails when the batch program ${BATCH} would load a Qt library, directly or through another one.
# The desktop program ${DESKTOP} must show Qt, or the check could not see it either.
function(qt_libraries_of program result)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program}
       RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(found "")
  foreach(library IN LISTS resolved unresolved)
    get_filename_component(name "${library}" NAME)
    if(name MATCHES "^libQt[0-9]")
      list(APPEND found "${name}")
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

qt_libraries_of(${BATCH} batch_qt)
if(batch_qt)
  message(FATAL_ERROR "${BATCH} loads Qt: ${batch_qt}")
endif()
qt_libraries_of(${DESKTOP} desktop_qt)
if(NOT desktop_qt)
  message(FATAL_ERROR "no Qt library found for ${DESKTOP}: the check cannot see Qt")
endif()
message(STATUS "batch program: no Qt; desktop program: ${desktop_qt}")
