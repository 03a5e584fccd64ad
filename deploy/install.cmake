# Installing the application (cmake --install) in the GNU folders, and its Debian package (cpack).
#
#   <prefix>/bin/brenquist                                  the application
#   <prefix>/libexec/brenquist/pikafish                     the engine (the companion executable)
#   <prefix>/libexec/brenquist/resources/pikafish.nnue      the engine's network file
#   <prefix>/lib/brenquist/libonnxruntime.so.1              the inference library (private)
#   <prefix>/share/applications/app.brenquist.desktop.desktop, share/metainfo/..., the hicolor icons
#   <prefix>/share/doc/brenquist/copyright                  licence and third-party notices
# The host finds libexec/brenquist from its own folder (src/lib/context.cpp).
include(GNUInstallDirs)

set(BRENQUIST_PRIVATE_LIBDIR lib/brenquist)
set(BRENQUIST_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/brenquist)

install(TARGETS brenquist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS pikafish RUNTIME DESTINATION ${BRENQUIST_LIBEXECDIR} COMPONENT app)
if(PIKAFISH_NNUE_PATH)
  install(FILES ${PIKAFISH_NNUE_PATH} DESTINATION ${BRENQUIST_LIBEXECDIR}/resources COMPONENT app)
endif()
if(TARGET onnxruntime::onnxruntime)
  install(FILES ${ONNXRUNTIME_ROOT}/lib/libonnxruntime.so RENAME libonnxruntime.so.1
          DESTINATION ${BRENQUIST_PRIVATE_LIBDIR} COMPONENT app)
endif()

set(linux ${CMAKE_SOURCE_DIR}/deploy/linux)
install(FILES ${linux}/app.brenquist.desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${linux}/app.brenquist.desktop.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
foreach(pair "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 size)
  list(GET pair 1 file)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/${file} RENAME app.brenquist.desktop.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps COMPONENT app)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md RENAME copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT app)

# The test build of the host, installed on request only (the staging test uses it to look inside the
# installed application); never part of the package.
if(TARGET brenquist-test-host)
  install(TARGETS brenquist-test-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT testhost EXCLUDE_FROM_ALL)
endif()

# A build that trusts the development CA says so in its package version.
set(package_version ${PROJECT_VERSION})
if(BRENQUIST_DEV_CA_PEM)
  set(package_version "${PROJECT_VERSION}+devprofile")
  message(WARNING "This build trusts the development CA of the local profile: do not ship it. "
                  "Use a deployment profile without developmentCa for a release.")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenquist)
set(CPACK_PACKAGE_VERSION ${package_version})
set(CPACK_PACKAGE_CONTACT "Brenquist developers <support@brenquist.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Study xiangqi on your own: books, puzzles, play and review")
set(CPACK_PACKAGE_INSTALL_DIRECTORY brenquist)
set(CPACK_COMPONENTS_ALL app)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};app;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Move sounds and spoken comments play through GStreamer in the web view.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
include(CPack)
