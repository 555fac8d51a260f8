# Builds the page with Vite and compiles its distribution folder into the program as Qt resources.
find_program(NPM_EXECUTABLE npm REQUIRED)
find_program(QT_RCC rcc PATHS /usr/lib/qt6/libexec /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(NOT QT_RCC)
  get_target_property(QT_RCC Qt6::rcc IMPORTED_LOCATION)
endif()

set(VORREL_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(VORREL_UI_DIST ${CMAKE_CURRENT_BINARY_DIR}/ui-dist)
file(GLOB_RECURSE VORREL_UI_SOURCES CONFIGURE_DEPENDS
  ${VORREL_UI_DIR}/src/*.ts ${VORREL_UI_DIR}/src/*.tsx ${VORREL_UI_DIR}/src/*.css)
list(FILTER VORREL_UI_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
set(VORREL_UI_INPUTS ${VORREL_UI_SOURCES}
  ${VORREL_UI_DIR}/index.html ${VORREL_UI_DIR}/vite.config.ts ${VORREL_UI_DIR}/package.json
  ${VORREL_UI_DIR}/package-lock.json ${VORREL_UI_DIR}/tsconfig.json)

set(VORREL_UI_RESOURCE_CPP ${CMAKE_CURRENT_BINARY_DIR}/qrc_ui.cpp)
add_custom_command(
  OUTPUT ${VORREL_UI_RESOURCE_CPP}
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${VORREL_UI_DIR} -DNPM=${NPM_EXECUTABLE}
          -DDIST=${VORREL_UI_DIST} -DRCC=${QT_RCC} -DOUT=${VORREL_UI_RESOURCE_CPP}
          -P ${PROJECT_SOURCE_DIR}/cmake/build-ui.cmake
  DEPENDS ${VORREL_UI_INPUTS} ${PROJECT_SOURCE_DIR}/cmake/build-ui.cmake
  COMMENT "Building the page and compiling it into resources"
  VERBATIM)
