# The fuzz targets and the one library each of them exercises.
set(tolvex_fuzz_targets invoice_reader goods_reader settings_reader check_date number_to_str filing_queue_json
    folder_import)
set(tolvex_fuzz_libs_invoice_reader tolvex_invoice)
set(tolvex_fuzz_libs_goods_reader tolvex_warehouse)
set(tolvex_fuzz_libs_settings_reader tolvex_core)
set(tolvex_fuzz_libs_check_date tolvex_calendar)
set(tolvex_fuzz_libs_number_to_str tolvex_invoice)
set(tolvex_fuzz_libs_filing_queue_json tolvex_archive)
set(tolvex_fuzz_libs_folder_import tolvex_services)
