# Fails unless the binary's AVX code (VEX-encoded instructions) all sits in functions of the
# engine's AVX2 build, whose names carry NAMESPACE: code of any other function runs on
# processors without AVX2.
#   cmake -DBINARY=file -DOBJDUMP=objdump -DNAMESPACE=keloecho_avx2 -P CheckAvx2Confined.cmake

execute_process(
  COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${BINARY}"
  COMMAND awk "/^[0-9a-f]+ <.*>:$/ { name = $2; next }
               /\\t(v[a-z0-9]+)[ \\t]/ || /%ymm/ { if (! (name in seen)) { seen[name] = 1; print name } }"
  OUTPUT_VARIABLE functions
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not disassemble ${BINARY}")
endif()

string(REPLACE "\n" ";" functions "${functions}")
set(own 0)
set(others "")
foreach(name IN LISTS functions)
  if(name MATCHES "${NAMESPACE}")
    math(EXPR own "${own} + 1")
  elseif(name)
    list(APPEND others "${name}")
  endif()
endforeach()

if(others)
  list(JOIN others "\n  " shown)
  message(FATAL_ERROR "AVX code outside the engine's AVX2 build in ${BINARY}:\n  ${shown}")
endif()
if(own EQUAL 0)
  message(FATAL_ERROR "No AVX code found in ${BINARY}: the engine's AVX2 build is missing")
endif()
message(STATUS "${own} functions with AVX code, all in the engine's AVX2 build")
