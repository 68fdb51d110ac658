# Installation under a prefix and the Debian package (CPack). The programs go to bin, their
# data to share/caption-station: an installed program finds its help texts there, as
# ../share/caption-station from its own folder (src/window_model/program_dir.h), and keeps the
# user's files in ~/.local/share/caption-station.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CAPTION_DOC_DIR share/doc/caption-station)

set(caption_programs caption-station captionctl)
if(TARGET caption-sim)
  list(APPEND caption_programs caption-sim)
endif()
install(TARGETS ${caption_programs} RUNTIME DESTINATION bin)
# Run by captionctl (its `convert`), not by users: beside the package's other private files.
install(TARGETS captionctl-convert RUNTIME DESTINATION lib/caption-station)
# The network lines' module, loaded by the programs at their first network line from
# ../lib/caption-station (src/link/network_module.h).
install(TARGETS caption-network LIBRARY DESTINATION lib/caption-station)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION share/caption-station/help)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/caption-station.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/caption-station.svg DESTINATION share/icons/hicolor/scalable/apps)
# The schedule's system unit, where Debian's systemd finds the units of packages. Installed only:
# the package neither enables nor starts it (README.Debian). Installing under a prefix as an
# ordinary user: set CAPTION_SYSTEMD_UNIT_DIR to a folder under it (a relative path is).
set(CAPTION_SYSTEMD_UNIT_DIR /lib/systemd/system CACHE PATH "Where the schedule's systemd unit is installed")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/caption-schedule.service DESTINATION ${CAPTION_SYSTEMD_UNIT_DIR})
# Its settings (the port, more options): a configuration file of the package (packaging/debian/
# conffiles), read by the unit when present; the unit's own defaults are the same.
set(CAPTION_DEFAULTS_DIR /etc/default CACHE PATH "Where the schedule service's settings file is installed")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/default/caption-schedule DESTINATION ${CAPTION_DEFAULTS_DIR})

# Documents: the notes (serial access and the dialout group, where the files live), the
# copyright and the changelog, compressed without a time stamp.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(caption_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.Debian ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CAPTION_DOC_DIR})

# Manual pages, in English (man/) and Chinese (man/zh_CN/, which man reads for a zh_CN locale).
# Section 1 from each program's --help in that language (help2man; the station's needs a Qt
# platform, the offscreen one); the programs run by their bare names so their usage lines hold no
# build path. Section 5, the schedule file and its service, written by hand (packaging/man).
find_program(CAPTION_HELP2MAN help2man)
if(CAPTION_HELP2MAN AND NOT CAPTION_SANITIZE)
  set(caption_man_names_en_caption-station "operator station for video caption machines")
  set(caption_man_names_en_captionctl "send content to caption machines and manage them over a serial line")
  set(caption_man_names_en_caption-sim "virtual caption machines on a pseudo-terminal")
  set(caption_man_names_zh_CN_caption-station "视频字幕机的操作员工作站")
  set(caption_man_names_zh_CN_captionctl "通过串行线路向字幕机发送内容并管理字幕机")
  set(caption_man_names_zh_CN_caption-sim "伪终端上的虚拟字幕机")
  set(caption_man_targets)
  # help2man runs each program in its own --locale (C.UTF-8: UTF-8 output on every machine, with
  # English help); for Chinese it runs, by the program's own name, a wrapper that gives the program
  # a Chinese locale (which this machine need not have installed) and runs it by its bare name too.
  foreach(language en zh_CN)
    if(language STREQUAL "en")
      set(dir ${CMAKE_BINARY_DIR}/man)
      set(install_dir share/man)
    else()
      set(dir ${CMAKE_BINARY_DIR}/man/${language})
      set(install_dir share/man/${language})
    endif()
    set(pages)
    foreach(program IN LISTS caption_programs)
      set(page ${dir}/${program}.1)
      set(finish)
      set(path $<TARGET_FILE_DIR:${program}>)
      set(wrapper)
      if(NOT language STREQUAL "en")
        set(finish COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DPROGRAM=${program}
                           "-DNAME=${caption_man_names_${language}_${program}}"
                           -P ${PROJECT_SOURCE_DIR}/cmake/ChineseManual.cmake)
        set(path ${dir}/bin)
        set(wrapper ${path}/${program})
        file(GENERATE OUTPUT ${path}/${program}
          CONTENT "#!/bin/sh\nPATH=\"$<TARGET_FILE_DIR:${program}>:$PATH\" LC_ALL=${language}.UTF-8 exec ${program} \"$@\"\n"
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E env "PATH=${path}:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
                ${CAPTION_HELP2MAN} --locale=C.UTF-8 --no-info --version-string=${PROJECT_VERSION}
                "--name=${caption_man_names_${language}_${program}}" --section=1 --manual=caption-station
                --source=caption-station-${PROJECT_VERSION} --output=${page} ${program}
        ${finish}
        COMMAND gzip -9nf ${page}
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ChineseManual.cmake ${wrapper} VERBATIM)
      list(APPEND pages ${page}.gz)
    endforeach()
    install(FILES ${pages} DESTINATION ${install_dir}/man1)
    list(APPEND caption_man_targets ${pages})
  endforeach()
  add_custom_target(caption_man_pages ALL DEPENDS ${caption_man_targets})
endif()
foreach(language en zh_CN)
  if(language STREQUAL "en")
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/caption-schedule.5)
    set(page ${CMAKE_BINARY_DIR}/man5/caption-schedule.5)
    set(install_dir share/man/man5)
  else()
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/${language}/caption-schedule.5)
    set(page ${CMAKE_BINARY_DIR}/man5/${language}/caption-schedule.5)
    set(install_dir share/man/${language}/man5)
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${source} VERBATIM)
  add_custom_target(caption_man5_${language} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${install_dir})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME caption-station)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Caption Station Developers <dev@caption-station.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the programs themselves (dpkg-shlibdeps); a CJK font is no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Chinese texts (the window's standard buttons and dialogs) come from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# The configuration file and the maintainer scripts (systemd is told of the unit, as debhelper's
# snippets do; nothing enables or starts it), with the modes dpkg expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack indents the lines after the first and turns an empty line into a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[operator station for video caption inserters
The station drives caption inserters (small boxes in a video path that
overlay a scrolling text, a static text, a picture, a station logo or a QR
code) over one serial line: RS-232/485, radio data modules or
Ethernet-to-serial servers.

The package holds the station window (caption-station, in the desktop menu
as 视频字幕机信息发布程序), the command line captionctl over the same
operations, and caption-sim, virtual caption inserters on a pseudo-terminal.

Serial devices belong to the group dialout: a user outside it cannot open
them until an administrator runs usermod -aG dialout USERNAME and the user
logs in again (see /usr/share/doc/caption-station/README.Debian).]=])
include(CPack)
