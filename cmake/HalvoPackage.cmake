# The Debian package: `cpack` in a build folder writes halvo_VERSION_ARCH.deb from what
# `cmake --install` puts under the prefix. Its dependencies are Debian's package names of the
# shared libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HALVO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen-tone pattern maker for comics and print")
# Debian wants the extended description's lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Halvo draws black-on-white screen tones: the dot, bar and ring patterns
printed on tone sheets. Its window holds a small tile and a large sheet;
five pattern buttons redraw the sheet from two dot sizes, the spacing and a
random displacement, and two transfers move pictures between them. A tone
panel draws print screens by ruling, value, angle and dot shape, as flat
tones, gradations or halftoned pictures, on papers from A5 to tabloid.
Pictures are saved as PNG, BMP, G4 TIFF, SVG or PDF, or printed.
halvo-render draws the same patterns and tones from the command line, with
bash completion.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HALVO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvo.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's captions are Japanese and set in IPA Gothic; Qt falls back to another font.
# Qt's own dialogs speak Japanese through qt6-translations-l10n. bash-completion loads
# halvo-render's completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n, bash-completion")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
