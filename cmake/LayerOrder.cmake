# The order of the project's libraries, lowest first: the one place it is written down.
#
# Each quoted entry is a layer. A library links, and includes headers of, only libraries of the layers
# below its own: never one above, and never one beside it in its own layer (siblings stay apart).
# Above the shared layers the order forks into one stack per program: a program's libraries use the
# shared layers and the lower layers of their own stack, never the other program's.
#
# Libraries the order does not name (test support, fakes, benchmarks) and programs (the two programs,
# tests, benchmarks, fuzz targets, build tools) may link any library; a library of the order never
# links one the order does not name. Every library under src/ stands here. Names that are not (or no
# longer) targets are allowed. The test `layering` (cmake/CheckLayering.cmake) holds the build to it.

# Shared by both programs.
set(HARVELLA_LAYERS
  "hv_platform"                                     # the platform core, without windows
  "hv_platformcrypto hv_platformgui hv_soap hv_workbook" # the key store, the GUI half, the SOAP runtime, workbooks
  "hv_dataset"
  # The components:
  "hv_workerio hv_updatercommandline"               # stop requests to workers; the updater's command line
  "hv_componentscommon hv_cryptoservice hv_idcard"  # the workers' ground; the two local-service clients
  "hv_signature"
  "hv_login hv_pathloader hv_update hv_noticeboard"
)

# One stack per program on top of the shared layers.
set(HARVELLA_STACKS bidloader updater)

# The bid loader's rooms.
set(HARVELLA_STACK_bidloader
  "hv_lotguard hv_consigneebook hv_rowfilter"       # the lot-deletion guard, shared with the exchange's double;
                                                    # the consignee values and their workbooks, without
                                                    # windows; the conditions by which lists keep their rows
  "hv_datamodule"                                   # the data module and providers, without windows
  "hv_session"                                      # the program's state the windows read and the
                                                    # requests they may make of the main window
  "hv_look"                                         # the program's drawing
  "hv_filterwindows"                                # the filter row, line and dialogs of the lists
  "hv_entryframes hv_consignees"                    # the entry form's popup frames and their window; the
                                                    # consignees of the lots and their window
  "hv_entryform hv_views"                           # the entry form and the views never use each other
  "hv_mainwindow"
)

# Novex.
set(HARVELLA_STACK_updater
  "hv_updater"
)
