# The application's resources: translation tables (core), and fonts, flags and generated
# artwork (widgets). Fonts and flags come from installed packages (scripts/setup). A missing
# font stops the configuration with the command that installs it, as the screens would show
# without their type and their icons; a missing flag is left out with a warning, and the views
# draw a grey one.

# Translation tables, read by the frame as ":/res/i18n/<asset code>.json". Stored as they are:
# start-up waits for one, and unpacking it would cost more than reading it.
file(GLOB VAMU_I18N_TABLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/i18n/*.json)
qt_add_resources(vamu_frame vamu_i18n PREFIX "/" BASE ${PROJECT_SOURCE_DIR}
    OPTIONS --no-compress
    FILES ${VAMU_I18N_TABLES})

set(VAMU_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(VAMU_COPIED_ASSETS "")

# vamu_copy_assets(SUBDIR file...): copies the files that exist into the asset folder.
function(vamu_copy_assets subdir)
    foreach(source ${ARGN})
        if(EXISTS ${source})
            get_filename_component(name ${source} NAME)
            configure_file(${source} ${VAMU_ASSET_DIR}/${subdir}/${name} COPYONLY)
            list(APPEND VAMU_COPIED_ASSETS ${VAMU_ASSET_DIR}/${subdir}/${name})
        else()
            message(WARNING "Missing asset ${source}: run scripts/setup")
        endif()
    endforeach()
    set(VAMU_COPIED_ASSETS ${VAMU_COPIED_ASSETS} PARENT_SCOPE)
endfunction()

# vamu_require_assets(SUBDIR INSTALL command FILES file...): copies the files like
# vamu_copy_assets; a missing one stops the configuration, naming the command that installs it.
function(vamu_require_assets subdir)
    cmake_parse_arguments(ARG "" "INSTALL" "FILES" ${ARGN})
    foreach(source ${ARG_FILES})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "Missing asset ${source}\n"
                                "Install it with: ${ARG_INSTALL}\n(or run scripts/setup)")
        endif()
    endforeach()
    vamu_copy_assets(${subdir} ${ARG_FILES})
    set(VAMU_COPIED_ASSETS ${VAMU_COPIED_ASSETS} PARENT_SCOPE)
endfunction()

set(VAMU_SYSTEM_FONTS /usr/share/fonts/truetype CACHE PATH "Where the distribution's fonts are")
set(VAMU_FLAG_DIR /usr/share/iso-flags-svg/country-4x3 CACHE PATH "The packaged 4:3 SVG flags")
set(VAMU_NPM_DIR ${PROJECT_SOURCE_DIR}/third_party/npm/node_modules)

set(manrope "")
foreach(weight Regular Medium SemiBold Bold ExtraBold)
    list(APPEND manrope ${VAMU_SYSTEM_FONTS}/manrope/Manrope-${weight}.ttf)
endforeach()
vamu_require_assets(res/fonts
    INSTALL "sudo apt-get install fonts-manrope fonts-material-design-icons-iconfont fonts-font-awesome"
    FILES ${manrope}
          ${VAMU_SYSTEM_FONTS}/material-design-icons-iconfont/MaterialIcons-Regular.ttf
          ${VAMU_SYSTEM_FONTS}/font-awesome/fontawesome-webfont.ttf)

set(fontsource "")
foreach(weight 400 500 600)
    list(APPEND fontsource
        ${VAMU_NPM_DIR}/@fontsource/newsreader/files/newsreader-latin-${weight}-normal.woff)
endforeach()
list(APPEND fontsource
    ${VAMU_NPM_DIR}/@fontsource/newsreader/files/newsreader-latin-400-italic.woff)
foreach(weight 500 600 700 800)
    list(APPEND fontsource ${VAMU_NPM_DIR}/@fontsource/outfit/files/outfit-latin-${weight}-normal.woff)
endforeach()
# The handwriting of the landing page's greetings.
foreach(subset latin latin-ext cyrillic)
    list(APPEND fontsource ${VAMU_NPM_DIR}/@fontsource/caveat/files/caveat-${subset}-400-normal.woff)
endforeach()
vamu_require_assets(res/fonts
    INSTALL "(cd ${PROJECT_SOURCE_DIR}/third_party/npm && npm ci)"
    FILES ${fontsource}
          ${VAMU_NPM_DIR}/@fortawesome/fontawesome-free/webfonts/fa-solid-900.ttf
          ${VAMU_NPM_DIR}/@fortawesome/fontawesome-free/webfonts/fa-regular-400.ttf)

set(flags "")
foreach(code gb de es fr it jp cn pt ps al ru gr)
    list(APPEND flags ${VAMU_FLAG_DIR}/${code}.svg)
endforeach()
vamu_copy_assets(res/flags ${flags})

# The provider logos of the sign-in screens.
vamu_copy_assets(res/images ${PROJECT_SOURCE_DIR}/res/images/google_logo.svg
    ${PROJECT_SOURCE_DIR}/res/images/apple_logo.svg)

# Placeholder artwork, drawn at build time.
add_executable(vamu_asset_gen ${PROJECT_SOURCE_DIR}/tools/asset_gen/asset_gen.cpp)
target_link_libraries(vamu_asset_gen PRIVATE Qt6::Gui vamu_warnings)
set(VAMU_GENERATED_IMAGES
    ${VAMU_ASSET_DIR}/res/images/vamu_logo_flat.png
    ${VAMU_ASSET_DIR}/res/images/scenario_not_found.png
    ${VAMU_ASSET_DIR}/res/roadmap_bg_landscape.png
    ${VAMU_ASSET_DIR}/res/lesson_flow_bg.png
    ${VAMU_ASSET_DIR}/res/roadmap_page_bg_dark.png
    ${VAMU_ASSET_DIR}/res/roadmap_page_bg_light.png
    ${VAMU_ASSET_DIR}/res/dashboard-bg.png
    ${VAMU_ASSET_DIR}/res/dashboard-dark-bg.png
    ${VAMU_ASSET_DIR}/res/images/login_hero.jpg
    ${VAMU_ASSET_DIR}/res/images/login_background_mobile.png)
# The landing page's cities and testimonial portraits.
foreach(picture spanish-madrid.jpg paris.jpg german-berlin.jpg italian-rome.jpg japan.jpg
        chinese-beijing.jpg portuguese-lisbon.jpg arabic-cairo.jpg tirana.jpg moscow.jpg athens.jpg
        testimonial_1.png testimonial_2.png testimonial_3.png)
    list(APPEND VAMU_GENERATED_IMAGES ${VAMU_ASSET_DIR}/res/images/${picture})
endforeach()
add_custom_command(OUTPUT ${VAMU_GENERATED_IMAGES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:vamu_asset_gen> ${VAMU_ASSET_DIR}
    DEPENDS vamu_asset_gen
    COMMENT "Drawing placeholder artwork")
set_source_files_properties(${VAMU_GENERATED_IMAGES} PROPERTIES GENERATED TRUE)

qt_add_resources(vamu_kit vamu_assets PREFIX "/" BASE ${VAMU_ASSET_DIR}
    FILES ${VAMU_COPIED_ASSETS} ${VAMU_GENERATED_IMAGES})
