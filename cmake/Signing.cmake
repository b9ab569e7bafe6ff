# Authenticode signing of the programs that the automatic update installs.
# The certificate and key default to the throw-away pair that
# scripts/setup.sh creates; a release build passes its own.
get_filename_component(_rewrix_cache "${REWRIX_DEPS}" DIRECTORY)
set(REWRIX_SIGNING_CERT "${_rewrix_cache}/signing/cert.pem" CACHE FILEPATH "Code-signing certificate (PEM)")
set(REWRIX_SIGNING_KEY "${_rewrix_cache}/signing/key.pem" CACHE FILEPATH "Private key of the code-signing certificate (PEM)")
find_program(REWRIX_OSSLSIGNCODE osslsigncode REQUIRED)
find_program(REWRIX_OPENSSL openssl REQUIRED)

if(NOT EXISTS "${REWRIX_SIGNING_CERT}" OR NOT EXISTS "${REWRIX_SIGNING_KEY}")
    message(FATAL_ERROR "No code-signing certificate at ${REWRIX_SIGNING_CERT}: run scripts/setup.sh")
endif()
# The program accepts only code signed by REWRIX_UPDATE_SIGNER; a certificate
# of another name would give builds that refuse their own updates.
execute_process(COMMAND ${REWRIX_OPENSSL} x509 -in ${REWRIX_SIGNING_CERT} -noout -subject -nameopt RFC2253,-esc_msb
                OUTPUT_VARIABLE _rewrix_subject OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rewrix_subject MATCHES "(^subject=|,)CN=${REWRIX_UPDATE_SIGNER}(,|$)")
    message(FATAL_ERROR "${REWRIX_SIGNING_CERT} (${_rewrix_subject}) is not issued to "
                        "REWRIX_UPDATE_SIGNER \"${REWRIX_UPDATE_SIGNER}\"")
endif()

# rewrix_sign_command(<input> <output> [CERT <pem> KEY <pem>])
# The command line that writes a signed copy of input to output.
function(rewrix_sign_command out_var input output)
    cmake_parse_arguments(S "" "CERT;KEY" "" ${ARGN})
    if(NOT S_CERT)
        set(S_CERT ${REWRIX_SIGNING_CERT})
        set(S_KEY ${REWRIX_SIGNING_KEY})
    endif()
    set(${out_var} ${REWRIX_OSSLSIGNCODE} sign -certs ${S_CERT} -key ${S_KEY} -h sha256 -in ${input} -out ${output}
        PARENT_SCOPE)
endfunction()

# rewrix_sign(<target>): signs the target's program after every link, in place
# through a temporary file.
function(rewrix_sign target)
    rewrix_sign_command(sign $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.signing)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${sign}
        COMMAND ${CMAKE_COMMAND} -E rename $<TARGET_FILE:${target}>.signing $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
