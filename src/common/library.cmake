# Connection and library dialogs, the library viewer, the picture viewer and the library-link and
# picture-cache helpers the programs share.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SetDBConnect.h
  ${CMAKE_CURRENT_LIST_DIR}/SetDBConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_BTZConnect.h
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_BTZConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_PersConnect.h
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_PersConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_ProtConnect.h
  ${CMAKE_CURRENT_LIST_DIR}/SetDB_ProtConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetLibraryConnect.h
  ${CMAKE_CURRENT_LIST_DIR}/SetLibraryConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryPaths.h
  ${CMAKE_CURRENT_LIST_DIR}/LibraryPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryView.h
  ${CMAKE_CURRENT_LIST_DIR}/LibraryView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryImages.h
  ${CMAKE_CURRENT_LIST_DIR}/LibraryImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewLib.h
  ${CMAKE_CURRENT_LIST_DIR}/ViewLib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewPict.h
  ${CMAKE_CURRENT_LIST_DIR}/ViewPict.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryLinks.h
  ${CMAKE_CURRENT_LIST_DIR}/LibraryLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempFolders.h
  ${CMAKE_CURRENT_LIST_DIR}/TempFolders.cpp
)
