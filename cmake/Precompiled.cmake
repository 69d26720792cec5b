# Qt's headers are most of what a unit parses: every target gets them precompiled, built once
# for all targets (REUSE_FROM). Only Qt and standard headers go in, so editing our own headers
# never rebuilds the precompiled ones. A target that sees Qt Widgets (directly or through a
# library) takes the widgets set, any other one the core set. QtTest stays out: its headers use
# macros Qt's test target defines per folder, which would make the shared header unusable; a
# target whose options drop those macros (VELT_PCH_QTTEST, as the suites' units do) takes the
# test set, with QtTest.
# Off by default under ccache, which caches no unit built on a precompiled header unless told
# to be sloppy about it.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(velt_pch_default OFF)
else()
  set(velt_pch_default ON)
endif()
option(VELT_PCH "Precompile Qt's headers once for every target" ${velt_pch_default})

# The Qt classes our units name, not whole modules: every unit loads the precompiled header, and
# loading costs with its size (all of QtCore alone makes it 200 MB).
set(velt_pch_core
  <QtCore/QBuffer> <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime>
  <QtCore/QDeadlineTimer> <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QEvent> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtCore/QJsonObject> <QtCore/QList> <QtCore/QLocale> <QtCore/QMap> <QtCore/QMetaType>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess> <QtCore/QRandomGenerator>
  <QtCore/QRegularExpression> <QtCore/QSaveFile> <QtCore/QScopeGuard> <QtCore/QSet>
  <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir>
  <QtCore/QTextStream> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant> <QtCore/QVector>
  <memory> <functional> <vector> <algorithm> <optional> <stdexcept>)
set(velt_pch_widgets ${velt_pch_core}
  <QtGui/QAction> <QtGui/QCloseEvent> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QKeyEvent>
  <QtGui/QPainter> <QtGui/QScreen> <QtGui/QTextCursor> <QtGui/QTextDocument>
  <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDialog>
  <QtWidgets/QFileDialog> <QtWidgets/QHBoxLayout> <QtWidgets/QHeaderView> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QMenu> <QtWidgets/QMenuBar> <QtWidgets/QMessageBox>
  <QtWidgets/QPlainTextEdit> <QtWidgets/QProgressBar> <QtWidgets/QPushButton>
  <QtWidgets/QScrollBar> <QtWidgets/QSplitter> <QtWidgets/QStyle> <QtWidgets/QTableView>
  <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
set(velt_pch_test ${velt_pch_widgets} <QtTest/QSignalSpy> <QtTest/QTest>)

# True in <out> when <target> links a library matching <regex>, directly or through what it links.
function(velt_links target regex out)
  set(todo ${target})
  set(seen)
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t MATCHES "${regex}")
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    list(APPEND todo ${libs})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A holder builds one precompiled header from an empty unit, with the compile options its
# consumers add to the common ones (a flavour: a target's VELT_PCH_FLAVOUR and VELT_PCH_OPTIONS).
function(velt_pch_holder name qt headers options)
  if(TARGET ${name})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Holder of the precompiled Qt headers.\n")
  endif()
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE ${qt})
  target_compile_options(${name} PRIVATE ${options})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# True in <out> when a header of <target> (listed, or beside a listed unit under the same name, as
# AUTOMOC finds them) declares a Qt meta-object, so that AUTOMOC's mocs_compilation.cpp has code.
function(velt_has_moc_headers target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(found FALSE)
  foreach(src ${sources})
    if(src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(ext ${path} LAST_EXT)
    set(headers)
    if(ext MATCHES "^\\.(h|hh|hpp|hxx)$")
      set(headers ${path})
    elseif(ext MATCHES "^\\.(cpp|cc|cxx)$")
      get_filename_component(base ${path} NAME_WLE)
      get_filename_component(pdir ${path} DIRECTORY)
      file(GLOB headers ${pdir}/${base}.h ${pdir}/${base}.hpp)
    endif()
    foreach(h ${headers})
      if(EXISTS ${h})
        file(STRINGS ${h} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(meta)
          set(found TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(velt_precompile_all)
  velt_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    # A target that brings its own precompiled header keeps it.
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    velt_links(${t} "^Qt6?::Widgets$" widgets)
    velt_links(${t} "^Qt6?::Test$" test)
    get_target_property(qttest ${t} VELT_PCH_QTTEST)
    if(widgets AND test AND qttest)
      set(set test)
      set(qt Qt6::Widgets Qt6::Test)
    elseif(widgets)
      set(set widgets)
      set(qt Qt6::Widgets)
    else()
      set(set core)
      set(qt Qt6::Core)
    endif()
    set(holder velt_pch_${set})
    get_target_property(flavour ${t} VELT_PCH_FLAVOUR)
    set(options)
    if(flavour)
      set(holder ${holder}_${flavour})
      get_target_property(options ${t} VELT_PCH_OPTIONS)
    endif()
    velt_pch_holder(${holder} "${qt}" "${velt_pch_${set}}" "${options}")
    set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${holder})
    # Most suites keep their meta-objects in the unit (its .moc included there): AUTOMOC's
    # mocs_compilation.cpp is then empty, and loading the header would be all its cost.
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      velt_has_moc_headers(${t} moc_headers)
      if(NOT moc_headers)
        get_target_property(bindir ${t} BINARY_DIR)
        set_property(SOURCE ${bindir}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
          PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()
