# Ticket sets: the set list and the ticket composer.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QCardSet.h
  ${CMAKE_CURRENT_LIST_DIR}/QCardSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QCard.h
  ${CMAKE_CURRENT_LIST_DIR}/QCard.cpp
)
