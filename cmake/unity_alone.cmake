# Sources compiled alone in a unity build of the components (CV_UNITY_BATCH > 0), as
# paths from the top of the tree. They cannot share a unit with the other files of their
# component:
# - every projection keeps its forward, inverse and setup helpers under the same names in
#   its own file, as each file is the whole of its projection;
# - the dialogs' DrawRect rectangle cannot meet the graphics layer's DrawRect function;
# - the others keep file-local helpers, constants or using-declarations under names another
#   file of the component also uses.
# A new clash shows as a compile error in the unity build of ./test.sh: rename the file-local
# name, or add the file here.
set(CV_UNITY_ALONE_GLOBS
  core/src/coordsys/proj_*.cpp
  core/src/app/column_statistics_command.cpp
  core/src/statements/map/legend_statements.cpp
  core/src/themes/theme_legend_dialog.cpp
  core/src/statements/menus/menu_statements.cpp
  core/src/app/graph_commands.cpp
  core/src/app/field_list_controls.cpp
  core/src/app/init_application.cpp
  core/src/app/map_prefs_dialogs.cpp
  core/src/app/object_processing_commands.cpp
  core/src/app/pref_font_buttons.cpp
  core/src/app/preference_record.cpp
  core/src/app/printer_setup_dialog.cpp
  core/src/app/quick_start.cpp
  core/src/app/shell_menu_commands.cpp
  core/src/app/structure_dialog.cpp
  core/src/app/tool_registration.cpp
  core/src/app/update_column_dialog.cpp
  core/src/app/user_folders.cpp
  core/src/app/web_service_prefs_dialog.cpp
  core/src/coordsys/coordsys_clause_values.cpp
  core/src/coordsys/ntv2_grids.cpp
  core/src/dialogs/folder_browse.cpp
  core/src/dialogs/help.cpp
  core/src/dialogs/palette_editor.cpp
  core/src/dialogs/styles/style_dialogs.cpp
  core/src/dialogs/styles/symbol_dialog.cpp
  core/src/dialogs/styles/text_style_dialog.cpp
  core/src/dialogs/table_list_dialog.cpp
  core/src/dialogs/unit_fields.cpp
  core/src/dialogs/window_placement.cpp
  core/src/foundation/units.cpp
  core/src/foundation/value.cpp
  core/src/foundation/value_compare.cpp
  core/src/foundation/vfile_text.cpp
  core/src/language/builtins/session_functions.cpp
  core/src/language/expressions/condition_planning.cpp
  core/src/language/expressions/expression_text.cpp
  core/src/language/expressions/name_binding.cpp
  core/src/language/expressions/statement_variables.cpp
  core/src/language/expressions/value_arithmetic.cpp
  core/src/language/files/statement_file_runner.cpp
  core/src/language/interpreter/compile_mode.cpp
  core/src/language/interpreter/dispatcher.cpp
  core/src/language/programs/program_stream.cpp
  core/src/language/statements/settings_statements.cpp
  core/src/objects/geometry_conversion.cpp
  core/src/objects/geometry_operations.cpp
  core/src/objects/object_buffer.cpp
  core/src/objects/object_statement_builder.cpp
  core/src/objects/spherical_buffer.cpp
  core/src/objects/topology_session.cpp
  core/src/output/output_menu_commands.cpp
  core/src/output/output_statements.cpp
  core/src/output/print_dialogs.cpp
  core/src/output/save_window_as.cpp
  core/src/render/dialog_surface_drawing.cpp
  core/src/render/text_layout.cpp
  core/src/statements/dialogs/custom_dialog_statements.cpp
  core/src/statements/interchange/import_export_dispatch.cpp
  core/src/statements/map/shade_statement.cpp
  core/src/statements/objects/create_object_as_statement.cpp
  core/src/statements/objects/create_shape_statement.cpp
  core/src/tables/metadata/table_metadata_access.cpp
  core/src/tables/structure/table_files.cpp
  core/src/tables/table_predicates.cpp
  core/src/tables/table_registry.cpp
  core/src/themes/theme_record.cpp
  core/src/windows/browser/browser_drawing.cpp
  core/src/windows/lexaform_window.cpp
  core/src/windows/map/cleanup_commands.cpp
  core/src/windows/map/layer_style_list.cpp
  core/src/windows/map/map_commands.cpp
  core/src/windows/map/map_hotlink_launch.cpp
  core/src/windows/map/map_text_functions.cpp
  core/src/windows/registry/ruler_window.cpp
  core/src/windows/registry/window_creation.cpp
  core/src/windows/registry/window_registry.cpp
  core/src/windows/statistics/statistics_window.cpp
  core/src/windows/workspace_writer.cpp
  platform/geometry/geometry_operations.cpp
  platform/geometry/topology_engine.cpp
  platform/graphics/emf_writer.cpp
  platform/graphics/text_output.cpp
  platform/graphics/wmf_writer.cpp
  platform/image_files/resolution_stamps.cpp
)
