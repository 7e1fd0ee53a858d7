# SPDX-License-Identifier: MIT
# The version in its three places: the CMake project, debian/changelog (whose
# top entry dpkg-buildpackage versions and dates the package by) and NEWS.md
# (what each version brought, for people). The configure step includes this
# file and stops where they disagree: the changelog's top entry must be the
# project's version, and NEWS.md must hold the changelog's versions, newest
# first, each under a heading "## VERSION (YYYY-MM-DD)" with its entry's date.
#
# Also a script, for the test that shows the check refusing what it should:
#   cmake -DTAVOLIN_NEWS=NEWS.md -DTAVOLIN_CHANGELOG=debian/changelog
#         [-DTAVOLIN_VERSION=2.1.0] -P cmake/versions.cmake

# The changelog's versions and dates (YYYY-MM-DD) in its own order, newest
# first, into two lists.
function(tavolin_changelog_versions file versions_var dates_var)
  file(STRINGS ${file} lines REGEX "^(tavolin2 \\(| -- )")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(versions)
  set(dates)
  foreach(line IN LISTS lines)
    if(line MATCHES "^tavolin2 \\(([^)]*)\\)")
      list(APPEND versions ${CMAKE_MATCH_1})
    elseif(line MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(year ${CMAKE_MATCH_3})
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      math(EXPR day "${CMAKE_MATCH_1}")
      if(month LESS 1)
        message(FATAL_ERROR "${file}: no month '${CMAKE_MATCH_2}' in \"${line}\"")
      endif()
      if(month LESS 10)
        set(month 0${month})
      endif()
      if(day LESS 10)
        set(day 0${day})
      endif()
      list(APPEND dates ${year}-${month}-${day})
    else()
      message(FATAL_ERROR "${file}: the entry's trailer \"${line}\" has no date")
    endif()
  endforeach()
  list(LENGTH versions count)
  list(LENGTH dates dated)
  if(NOT count EQUAL dated)
    message(FATAL_ERROR "${file}: ${count} entries but ${dated} trailers")
  endif()
  set(${versions_var} ${versions} PARENT_SCOPE)
  set(${dates_var} ${dates} PARENT_SCOPE)
endfunction()

# NEWS.md's versions and dates, in its own order.
function(tavolin_news_versions file versions_var dates_var)
  file(STRINGS ${file} lines REGEX "^## ")
  set(versions)
  set(dates)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      message(FATAL_ERROR "${file}: the heading \"${line}\" is not \"## VERSION (YYYY-MM-DD)\"")
    endif()
    list(APPEND versions ${CMAKE_MATCH_1})
    list(APPEND dates ${CMAKE_MATCH_2})
  endforeach()
  set(${versions_var} ${versions} PARENT_SCOPE)
  set(${dates_var} ${dates} PARENT_SCOPE)
endfunction()

function(tavolin_check_versions news changelog version)
  tavolin_changelog_versions(${changelog} debian_versions debian_dates)
  tavolin_news_versions(${news} news_versions news_dates)
  list(GET debian_versions 0 top)
  if(version AND NOT top STREQUAL version)
    message(FATAL_ERROR "debian/changelog's top entry is version '${top}', "
                        "the project's ${version}: the two must agree")
  endif()
  if(NOT news_versions STREQUAL debian_versions)
    string(REPLACE ";" ", " have "${news_versions}")
    string(REPLACE ";" ", " want "${debian_versions}")
    message(FATAL_ERROR "NEWS.md has the versions ${have}; debian/changelog ${want}: "
                        "the same, in the same order, newest first")
  endif()
  foreach(v d n IN ZIP_LISTS debian_versions debian_dates news_dates)
    if(NOT d STREQUAL n)
      message(FATAL_ERROR "NEWS.md dates ${v} ${n}, debian/changelog ${d}: the two must agree")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  tavolin_check_versions("${TAVOLIN_NEWS}" "${TAVOLIN_CHANGELOG}" "${TAVOLIN_VERSION}")
endif()
