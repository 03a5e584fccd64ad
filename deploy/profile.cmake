# Deployment values for the C++ side, read from one JSON profile.
#
#   -DBRENQUIST_DEPLOY_PROFILE=/path/to/profile.json   selects another deployment (default: deploy/profile.json)
#
# Gives:
#   brenquist_deploy        INTERFACE target; include <brenquist/deploy_profile.h> (data origin, allow-list,
#                           data server settings, the built-in root certificates' source)
#   brenquist_content_key   INTERFACE target; include <brenquist/content_key.h> (the content key); only the
#                           content tool and its tests link it
#   BRENQUIST_DEV_CA_PEM    path of the development CA certificate when the profile asks for one, else empty
#   BRENQUIST_BUILTIN_ROOT_FILES  PEM files that make up the built-in root set of this build
#   BRENQUIST_CONTENT_KEY_HEX     build setting: the content key, 64 hex digits (default: the profile's
#                                 development key). The real key is never committed.

get_filename_component(_bq_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BRENQUIST_DEPLOY_PROFILE "${_bq_root}/deploy/profile.json" CACHE FILEPATH
    "Deployment profile (JSON) with the data origin, allow-list, trust and content key")
if(NOT EXISTS "${BRENQUIST_DEPLOY_PROFILE}")
  message(FATAL_ERROR "deployment profile not found: ${BRENQUIST_DEPLOY_PROFILE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BRENQUIST_DEPLOY_PROFILE}")
get_filename_component(_bq_profile_dir "${BRENQUIST_DEPLOY_PROFILE}" DIRECTORY)
file(READ "${BRENQUIST_DEPLOY_PROFILE}" _bq_profile)

function(_bq_json out)
  string(JSON _v ERROR_VARIABLE _err GET "${_bq_profile}" ${ARGN})
  if(_err)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${_v}" PARENT_SCOPE)
  endif()
endfunction()

function(_bq_json_list out)
  string(JSON _n ERROR_VARIABLE _err LENGTH "${_bq_profile}" ${ARGN})
  set(_items "")
  if(NOT _err AND _n GREATER 0)
    math(EXPR _last "${_n} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _item GET "${_bq_profile}" ${ARGN} ${_i})
      list(APPEND _items "${_item}")
    endforeach()
  endif()
  set(${out} "${_items}" PARENT_SCOPE)
endfunction()

# A C++ initialiser list of string literals; the values are checked to hold no quote, backslash or control.
function(_bq_cxx_strings out)
  set(_s "")
  foreach(_item ${ARGN})
    if(_item MATCHES "[\"\\\\]")
      message(FATAL_ERROR "deployment profile: unexpected character in \"${_item}\"")
    endif()
    string(APPEND _s "\"${_item}\", ")
  endforeach()
  set(${out} "${_s}" PARENT_SCOPE)
endfunction()

_bq_json(BRENQUIST_PROFILE_NAME name)
_bq_json(BRENQUIST_DATA_GATEWAY_ORIGIN dataGatewayOrigin)
_bq_json(BRENQUIST_MODEL_HUB_ORIGIN modelHubOrigin)
_bq_json_list(BRENQUIST_ALLOWED_HOSTS allowedHosts)
_bq_json_list(BRENQUIST_ALLOWED_HOST_SUFFIXES allowedHostSuffixes)
_bq_json(_bq_dev_ca trust developmentCa)
_bq_json_list(_bq_root_files trust builtInRootFiles)
_bq_json(BRENQUIST_DATA_SERVER_LISTEN dataServer listenAddress)
_bq_json(BRENQUIST_DATA_SERVER_PORT dataServer port)
_bq_json_list(BRENQUIST_DATA_SERVER_ORIGINS dataServer allowedOrigins)
_bq_json(_bq_profile_key contentKeyHex)
# The recognition models' sizes as this deployment publishes them ("fileSizes", file name -> bytes); the
# interface asks the host for files of exactly these sizes.
_bq_json(BRENQUIST_RECOGNITION_POSE_SIZE fileSizes 4_v6-0301.onnx)
_bq_json(BRENQUIST_RECOGNITION_LAYOUT_SIZE fileSizes nano_v3-0319.onnx)
if(BRENQUIST_RECOGNITION_POSE_SIZE STREQUAL "")
  set(BRENQUIST_RECOGNITION_POSE_SIZE 10704184)
endif()
if(BRENQUIST_RECOGNITION_LAYOUT_SIZE STREQUAL "")
  set(BRENQUIST_RECOGNITION_LAYOUT_SIZE 31101356)
endif()
foreach(_size ${BRENQUIST_RECOGNITION_POSE_SIZE} ${BRENQUIST_RECOGNITION_LAYOUT_SIZE})
  if(NOT _size MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "deployment profile: fileSizes maps a file name to a positive whole number of bytes: ${_size}")
  endif()
endforeach()

if(NOT BRENQUIST_DATA_GATEWAY_ORIGIN MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "deployment profile: dataGatewayOrigin must be an https origin without a path")
endif()
foreach(_suffix ${BRENQUIST_ALLOWED_HOST_SUFFIXES})
  if(NOT _suffix MATCHES "^\\.[a-z0-9.-]+$")
    message(FATAL_ERROR "deployment profile: a host suffix starts with a dot and is lower case: ${_suffix}")
  endif()
endforeach()
foreach(_host ${BRENQUIST_ALLOWED_HOSTS})
  if(NOT _host MATCHES "^[a-z0-9.-]+$")
    message(FATAL_ERROR "deployment profile: an allowed host is lower case ASCII: ${_host}")
  endif()
endforeach()
if(NOT BRENQUIST_DATA_SERVER_LISTEN)
  set(BRENQUIST_DATA_SERVER_LISTEN "127.0.0.1")
endif()
if(NOT BRENQUIST_DATA_SERVER_PORT)
  set(BRENQUIST_DATA_SERVER_PORT 8443)
endif()

# The content key: a build setting whose default is the profile's key.
# A value that was only the default of an earlier profile follows the profile in force; a value set by
# hand (-DBRENQUIST_CONTENT_KEY_HEX=...) stays.
if(DEFINED _BRENQUIST_CONTENT_KEY_DEFAULT AND BRENQUIST_CONTENT_KEY_HEX STREQUAL _BRENQUIST_CONTENT_KEY_DEFAULT)
  set(BRENQUIST_CONTENT_KEY_HEX "${_bq_profile_key}" CACHE STRING "Content key (64 hex digits); default: the profile's" FORCE)
endif()
set(BRENQUIST_CONTENT_KEY_HEX "${_bq_profile_key}" CACHE STRING "Content key (64 hex digits); default: the profile's")
set(_BRENQUIST_CONTENT_KEY_DEFAULT "${_bq_profile_key}" CACHE INTERNAL "")
mark_as_advanced(BRENQUIST_CONTENT_KEY_HEX)
if(NOT BRENQUIST_CONTENT_KEY_HEX MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "BRENQUIST_CONTENT_KEY_HEX must be 64 hexadecimal digits")
endif()
string(LENGTH "${BRENQUIST_CONTENT_KEY_HEX}" _bq_key_len)
if(NOT _bq_key_len EQUAL 64)
  message(FATAL_ERROR "BRENQUIST_CONTENT_KEY_HEX must be 64 hexadecimal digits")
endif()
string(TOLOWER "${BRENQUIST_CONTENT_KEY_HEX}" _bq_key_lower)

# The development CA of the local profile: made once into the git-ignored local/ folder and added to this
# build's built-in root set.
set(BRENQUIST_DEV_CA_PEM "")
set(BRENQUIST_BUILTIN_ROOT_FILES "")
if(_bq_dev_ca STREQUAL "ON")
  set(_bq_ca_dir "${_bq_root}/local/dev-ca")
  execute_process(COMMAND bash "${_bq_root}/deploy/dev-ca.sh" "${_bq_ca_dir}"
                  RESULT_VARIABLE _bq_rc OUTPUT_QUIET)
  if(NOT _bq_rc EQUAL 0 OR NOT EXISTS "${_bq_ca_dir}/ca.pem")
    message(FATAL_ERROR "could not make the development CA in ${_bq_ca_dir} (is openssl installed?)")
  endif()
  set(BRENQUIST_DEV_CA_PEM "${_bq_ca_dir}/ca.pem")
  list(APPEND BRENQUIST_BUILTIN_ROOT_FILES "${BRENQUIST_DEV_CA_PEM}")
endif()
foreach(_f ${_bq_root_files})
  if(NOT IS_ABSOLUTE "${_f}")
    set(_f "${_bq_profile_dir}/${_f}")
  endif()
  if(NOT EXISTS "${_f}")
    message(FATAL_ERROR "deployment profile: built-in root file not found: ${_f}")
  endif()
  list(APPEND BRENQUIST_BUILTIN_ROOT_FILES "${_f}")
endforeach()

_bq_cxx_strings(BRENQUIST_ALLOWED_HOSTS_CXX ${BRENQUIST_ALLOWED_HOSTS})
_bq_cxx_strings(BRENQUIST_ALLOWED_HOST_SUFFIXES_CXX ${BRENQUIST_ALLOWED_HOST_SUFFIXES})
_bq_cxx_strings(BRENQUIST_DATA_SERVER_ORIGINS_CXX ${BRENQUIST_DATA_SERVER_ORIGINS})
_bq_cxx_strings(_bq_check "${BRENQUIST_PROFILE_NAME}" "${BRENQUIST_DATA_GATEWAY_ORIGIN}" "${BRENQUIST_MODEL_HUB_ORIGIN}"
                "${BRENQUIST_DATA_SERVER_LISTEN}")

set(BRENQUIST_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${_bq_root}/deploy/deploy_profile.h.in"
               "${BRENQUIST_GENERATED_DIR}/deploy/brenquist/deploy_profile.h" @ONLY)
set(BRENQUIST_CONTENT_KEY_HEX_LOWER "${_bq_key_lower}")
configure_file("${_bq_root}/deploy/content_key.h.in"
               "${BRENQUIST_GENERATED_DIR}/content-key/brenquist/content_key.h" @ONLY)
unset(BRENQUIST_CONTENT_KEY_HEX_LOWER)

add_library(brenquist_deploy INTERFACE)
target_include_directories(brenquist_deploy INTERFACE "${BRENQUIST_GENERATED_DIR}/deploy")
add_library(brenquist_content_key INTERFACE)
target_include_directories(brenquist_content_key INTERFACE "${BRENQUIST_GENERATED_DIR}/content-key")

message(STATUS "Deployment profile: ${BRENQUIST_PROFILE_NAME} (${BRENQUIST_DATA_GATEWAY_ORIGIN})")
