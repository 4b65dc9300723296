# Linking of the shipped plugin binary.
#
# The host starts a fresh plugin process for nearly every command, so the
# dynamic loader's work is paid again and again: with every library linked
# as a shared object it maps some 85 of them and resolves their symbols
# before main. qel_link_plugin links the libraries Debian also ships as
# static archives (gRPC, protobuf, abseil, re2, c-ares, zlib, OpenSSL, the
# C++ runtime, ...) into the binary; only the C library and libcurl (loaded
# at the first call, with the OpenSSL it links) stay shared, which is what a
# release may need of the machine it runs on (scripts/release-archive.sh
# checks it). The
# binary is stripped after the link; its debug
# information goes to debug/<binary>.debug in the build tree (not beside the
# binary, which stays alone in its directory), named in the binary's debug
# link: gdb finds it with "set debug-file-directory <build>/debug".
#
# Sanitizer builds and -DQEL_STATIC_PLUGIN=OFF link as every other target.

# Imported targets are visible only in the directory that found them: the
# walk below needs those of every layer's packages here too.
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(date REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)
find_package(msgpack CONFIG REQUIRED)

# Where Debian keeps the archives of libraries named by -l flags.
set(CMAKE_LIBRARY_ARCHITECTURE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})

option(QEL_STATIC_PLUGIN "Link the plugin binary against static archives where they exist" ON)

# libcurl and the thirty libraries it needs cost more at start than the
# rest of the plugin; most starts only serve the schema and never make an
# HTTP call. With QEL_CURL_ON_DEMAND the plugin links qel_curl_on_demand in
# its place, which loads libcurl at the first call (src/curl_on_demand).
option(QEL_CURL_ON_DEMAND "Load libcurl into the plugin binary when it first makes a call" ON)

# Libraries kept shared even where an archive exists: libcurl (it has none
# of its own dependencies as archives) and the C library's parts. OpenSSL is
# linked in: as a shared object it was most of a start's dynamic loading
# (some 24,000 relocations, 4 MB of resident pages) for the host's one TLS
# connection. libcurl loads the shared OpenSSL at its first call, so the
# process then holds two copies that share no objects: the binary's serves
# gRPC, the TLS identity and the runtime's own uses, the shared one
# libcurl's connections (the one place the runtime touches libcurl's TLS
# objects, its extra trust, calls the shared copy's functions:
# src/runtime/lib/rest/extra_trust.cpp).
set(QEL_PLUGIN_SHARED_LIBS curl c m dl rt pthread atomic)

# _qel_archive_for(<out-var> <shared-object path>): the static archive beside
# a shared object, or empty when there is none or it is kept shared.
function(_qel_archive_for out path)
  set(${out} "" PARENT_SCOPE)
  get_filename_component(dir "${path}" DIRECTORY)
  get_filename_component(file "${path}" NAME)
  if(NOT file MATCHES "^lib(.+)\\.so(\\.[0-9.]+)?$")
    return()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name IN_LIST QEL_PLUGIN_SHARED_LIBS)
    return()
  endif()
  if(EXISTS "${dir}/lib${name}.a")
    set(${out} "${dir}/lib${name}.a" PARENT_SCOPE)
  endif()
endfunction()

# _qel_imported_location(<out-var> <imported target>)
function(_qel_imported_location out target)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
  set(candidates IMPORTED_LOCATION_${config} IMPORTED_LOCATION)
  if(configs)
    foreach(c IN LISTS configs)
      string(TOUPPER "${c}" c)
      list(APPEND candidates IMPORTED_LOCATION_${c})
    endforeach()
  endif()
  foreach(property IN LISTS candidates)
    get_target_property(location ${target} ${property})
    if(location)
      set(${out} "${location}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# _qel_collect(<item>): walks one link item and what it links, appending to
# the caller's qel_archives (static archives and our own libraries, linked
# as one group), qel_shared (shared objects) and qel_flags (anything else).
macro(_qel_collect item)
  set(_item "${item}")
  if(_item MATCHES "^\\$<LINK_ONLY:(.+)>$")
    set(_item "${CMAKE_MATCH_1}")
  endif()
  if(_item STREQUAL "" OR _item IN_LIST qel_seen)
    # already walked
  elseif(TARGET ${_item})
    list(APPEND qel_seen ${_item})
    get_target_property(_aliased ${_item} ALIASED_TARGET)
    if(_aliased)
      set(_item ${_aliased})
    endif()
    get_target_property(_type ${_item} TYPE)
    get_target_property(_imported ${_item} IMPORTED)
    if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
      list(APPEND qel_archives "$<TARGET_FILE:${_item}>")
      list(APPEND qel_own_targets ${_item})
    elseif(_imported AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      _qel_imported_location(_location ${_item})
      _qel_archive_for(_archive "${_location}")
      if(QEL_CURL_ON_DEMAND AND _location MATCHES "/libcurl\\.so")
        list(APPEND qel_archives "$<TARGET_FILE:qel_curl_on_demand>")
        list(APPEND qel_own_targets qel_curl_on_demand)
      elseif(_archive)
        list(APPEND qel_archives "${_archive}")
      elseif(_location)
        list(APPEND qel_shared "${_location}")
      endif()
    endif()
    get_target_property(_deps ${_item} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      foreach(_dep IN LISTS _deps)
        _qel_collect("${_dep}")
      endforeach()
    endif()
  elseif(_item MATCHES "::")
    message(FATAL_ERROR "qel_link_plugin: ${_item} is not a target here; find its package in ${CMAKE_CURRENT_LIST_FILE}")
  else()
    # A library by name (-lre2 from a pkg-config file, or bare as some
    # package scripts give it). The name is taken in a step of its own: the
    # ${CMAKE_MATCH_n} of an if() are expanded before its MATCHES runs.
    set(_name "")
    if(_item MATCHES "^(-l)?([A-Za-z0-9_+]+)$")
      set(_name "${CMAKE_MATCH_2}")
    endif()
    if(_name AND EXISTS "${CMAKE_LIBRARY_ARCHITECTURE_DIR}/lib${_name}.a" AND NOT _name IN_LIST QEL_PLUGIN_SHARED_LIBS)
      list(APPEND qel_archives "${CMAKE_LIBRARY_ARCHITECTURE_DIR}/lib${_name}.a")
    elseif(NOT _item IN_LIST qel_flags)
      list(APPEND qel_flags "${_item}")
    endif()
  endif()
endmacro()

# qel_link_plugin(<executable> <libraries...>): links the executable with
# the given libraries and everything they link.
function(qel_link_plugin target)
  set(libraries ${ARGN})
  if(NOT QEL_STATIC_PLUGIN OR NOT QEL_SANITIZE STREQUAL "")
    target_link_libraries(${target} PRIVATE ${libraries})
    return()
  endif()
  set(qel_seen)
  set(qel_archives)
  set(qel_own_targets)
  set(qel_shared)
  set(qel_flags)
  foreach(library IN LISTS libraries)
    _qel_collect("${library}")
  endforeach()
  # The flags of our targets' link interfaces (-pthread, -latomic, ...) come
  # after the group so that archives needing them find them.
  target_link_libraries(${target} PRIVATE
    -Wl,--start-group ${qel_archives} -Wl,--end-group
    ${qel_shared} ${qel_flags})
  add_dependencies(${target} ${qel_own_targets})
  # The C++ runtime is linked in too: distributions ship other versions of
  # libstdc++, or none, and no library the binary loads is C++ (libcurl and
  # OpenSSL are C), so there is one C++ runtime in the process. libgcc_s
  # (the unwinder) stays shared: the C library's own package needs it on
  # every system, and its static form calls _dl_find_object (glibc 2.35).
  # The static runtime's one call newer than glibc 2.34 is served by
  # src/plugin_link/arc4random.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/arc4random.cpp)
  # gRPC's TLS server context without session tickets (the host never
  # resumes one): src/plugin_link/tls_server_context.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/tls_server_context.cpp)
  target_link_options(${target} PRIVATE -Wl,--wrap=SSL_CTX_new)
  # gRPC's reads of the plugin's own key and certificate give the objects
  # they were made from instead of decoding them: src/plugin_link/tls_pem_reads.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/tls_pem_reads.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # The linked-in OpenSSL reads no configuration file: src/plugin_link/openssl_defaults.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/openssl_defaults.cpp)
  target_link_options(${target} PRIVATE -Wl,--wrap=PEM_read_bio_PrivateKey
    -Wl,--wrap=PEM_read_bio_X509 -Wl,--wrap=PEM_read_bio_X509_AUX)
  # The handshake's decode of the host's certificate gives the one gRPC read
  # as trusted: src/plugin_link/tls_host_certificate.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/tls_host_certificate.cpp)
  target_link_options(${target} PRIVATE -Wl,--wrap=d2i_X509)
  # gRPC's event engine starts its thread pool at its floor, not one thread
  # per core: src/plugin_link/event_engine_pool.cpp.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugin_link/event_engine_pool.cpp)
  target_link_options(${target} PRIVATE -Wl,--wrap=gpr_cpu_num_cores
    -Wl,--wrap=_ZN17grpc_event_engine12experimental10ThreadPoolC1Ev)
  target_link_options(${target} PRIVATE -static-libstdc++
    -Wl,--gc-sections -Wl,-O1 -Wl,--as-needed)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(debug_file ${CMAKE_BINARY_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debug
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
      COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
      COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
      COMMENT "Stripping ${target}, its debug information kept in ${target}.debug"
      VERBATIM)
  endif()
endfunction()
