// The preference key objects, in the order of the table.
#include "app/prefs/ZkPreferenceKeys.h"

namespace zkprefs {

const char* const kGraphicQualityHigh = "high";
const char* const kGraphicQualityStandard = "standard";
const char* const kDimmedFolderDimmed = "dimmmed";
const char* const kDimmedFolderInvisible = "invisible";
const char* const kRemoteOpenReadOnly = "read_only";
const char* const kRemoteOpenReadWrite = "read_write";
const char* const kDefaultFontName = "default_font";
const char* const kDefaultHostName = "Default";
const char* const kDefaultHostRoot = "WebFolder";
const char* const kDefaultHostHomePage = "index.html";

}  // namespace zkprefs

namespace zkprefs::zk {
const TextKey prefs_kind("prefs_kind", "com.zk", mosa::VString(""));
const LongKey prefs_version("prefs_version", "com.zk", 0);
}

namespace zkprefs::zk::general::automatisms {
const LongKey startup_mode("startup_mode", "com.zk/general/automatisms", 4);
const BoolKey automatic_exit_design("automatic_exit_design", "com.zk/general/automatisms", false);
const LongKey automatic_form_creation("automatic_form_creation", "com.zk/general/automatisms", 2);
}

namespace zkprefs::zk::general::new_databases {
const BoolKey automatic_backup_strategy("automatic_backup_strategy", "com.zk/general/new_databases", true);
const BoolKey create_package("create_package", "com.zk/general/new_databases", true);
const LongKey dialect("dialect", "com.zk/general/new_databases", 0);
}

namespace zkprefs::zk::general::documentation {
const BoolKey download_missing("download_missing", "com.zk/general/documentation", false);
const TextKey local_path("local_path", "com.zk/general/documentation", mosa::VString(":xliff:AppCommonLocalDoc"));
const TextKey source("source", "com.zk/general/documentation", mosa::VString("url"));
const TextKey url("url", "com.zk/general/documentation", mosa::VString(":xliff:GeneralDocUrl"));
}

namespace zkprefs::zk::form_editor::move {
const BoolKey auto_alignment("auto_alignment", "com.zk/form_editor/move", false);
const LongKey auto_scroll("auto_scroll", "com.zk/form_editor/move", 0);
const LongKey step_using_keyboard("step_using_keyboard", "com.zk/form_editor/move", 20);
}

namespace zkprefs::zk::form_editor::display {
const LongKey default_shield("default_shield", "com.zk/form_editor/display", 1);
const BoolKey inherited_form("inherited_form", "com.zk/form_editor/display", true);
const BoolKey limits("limits", "com.zk/form_editor/display", true);
const BoolKey markers("markers", "com.zk/form_editor/display", true);
const BoolKey page_0("page_0", "com.zk/form_editor/display", true);
const BoolKey paper("paper", "com.zk/form_editor/display", true);
const BoolKey rulers("rulers", "com.zk/form_editor/display", true);
}

namespace zkprefs::zk::form_editor::marker::color {
const LongKey alpha("alpha", "com.zk/form_editor/marker/color", 255);
const LongKey red("red", "com.zk/form_editor/marker/color", 0);
const LongKey green("green", "com.zk/form_editor/marker/color", 0);
const LongKey blue("blue", "com.zk/form_editor/marker/color", 0);
}

namespace zkprefs::zk::method_editor {
const ListKey syntax_style("syntax_style", "com.zk/method_editor");
}

namespace zkprefs::zk::method_editor::general {
const TextKey font_name("font_name", "com.zk/method_editor/general", mosa::VString("default_font"));
const LongKey font_size("font_size", "com.zk/method_editor/general", 12);
}

namespace zkprefs::zk::method_editor::options {
const LongKey indentation("indentation", "com.zk/method_editor/options", 10);
const BoolKey show_line_numbers("show_line_numbers", "com.zk/method_editor/options", true);
const BoolKey show_lists("show_lists", "com.zk/method_editor/options", true);
const BoolKey suggest_constants("suggest_constants", "com.zk/method_editor/options", true);
const BoolKey suggest_variables("suggest_variables", "com.zk/method_editor/options", true);
const BoolKey suggest_tables("suggest_tables", "com.zk/method_editor/options", true);
const BoolKey hilite_execution_line("hilite_execution_line", "com.zk/method_editor/options", true);
const TextKey character_suggestion_validation("character_suggestion_validation", "com.zk/method_editor/options", mosa::VString("tabAndDelimitors"));
const TextKey matching_parenthesis_style("matching_parenthesis_style", "com.zk/method_editor/options", mosa::VString("box"));
}

namespace zkprefs::zk::structure {
const TextKey graphic_quality("graphic_quality", "com.zk/structure", mosa::VString("high"));
const TextKey dimmed_folder("dimmed_folder", "com.zk/structure", mosa::VString("dimmmed"));
const TextKey remote_open_mode("remote_open_mode", "com.zk/structure", mosa::VString("read_only"));
}

namespace zkprefs::internal::private_use {
const LongKey offscreen_type("offscreen_type", "internal_prefs_zk/private_use", -3);
const LongKey offscreen_server_type("offscreen_server_type", "internal_prefs_zk/private_use", -3);
}

namespace zkprefs::internal::windows {
const ListKey window("window", "internal_prefs_zk/windows");
}

namespace zkprefs::internal::object_lib {
const Long8Key thumb_size("thumb_size", "internal_prefs_zk/object_lib", int64_t(0));
}

namespace zkprefs::internal::method_editor_dial {
const LongKey template_version("template_version", "internal_prefs_zk/method_editor_dial", 0);
const LongKey list_height("list_height", "internal_prefs_zk/method_editor_dial", 0);
const TextKey user_lists("user_lists", "internal_prefs_zk/method_editor_dial", mosa::VString("0/0/0/0/0/0/0/0"));
const TextKey selected_submenus("selected_submenus", "internal_prefs_zk/method_editor_dial", mosa::VString("0/0/0/0/0/0/0/0"));
const TextKey sizes_of_lists("sizes_of_lists", "internal_prefs_zk/method_editor_dial", mosa::VString("0/0/0/0/0/0/0/0"));
const TextKey selected_plugins("selected_plugins", "internal_prefs_zk/method_editor_dial", mosa::VString("///////"));
}

namespace zkprefs::internal::layout_editor {
const BoolKey show_props("show_props", "internal_prefs_zk/layout_editor", true);
const BoolKey show_tools("show_tools", "internal_prefs_zk/layout_editor", true);
const BoolKey use_list("use_list", "internal_prefs_zk/layout_editor", true);
const BoolKey use_themes("use_themes", "internal_prefs_zk/layout_editor", true);
const BoolKey show_more("show_more", "internal_prefs_zk/layout_editor", true);
const BoolKey fold_tools("fold_tools", "internal_prefs_zk/layout_editor", true);
const TextKey prop_list_themes_shown("prop_list_themes_shown", "internal_prefs_zk/layout_editor", mosa::VString(""));
const TextKey objects_template("objects_template", "internal_prefs_zk/layout_editor", mosa::VString(""));
}

namespace zkprefs::internal::AsciiZeroSuivant {
const WordKey zero("zero", "internal_prefs_zk/AsciiZeroSuivant", int16_t(48));
const WordKey suivant("suivant", "internal_prefs_zk/AsciiZeroSuivant", int16_t(0));
const WordKey not_use_long_date("not_use_long_date", "internal_prefs_zk/AsciiZeroSuivant", int16_t(0));
}

namespace zkprefs::internal::backup {
const ListKey completion("completion", "internal_prefs_zk/backup");
}

namespace zkprefs::zk::general::font {
const TextKey font_name("font_name", "com.zk/general/font", mosa::VString("default_font"));
const LongKey font_size("font_size", "com.zk/general/font", 12);
}

namespace zkprefs::zk::general::mover {
const LongKey always_display_dialog("always_display_dialog", "com.zk/general/mover", 0);
const LongKey filters("filters", "com.zk/general/mover", 2);
const LongKey forms("forms", "com.zk/general/mover", 2);
const LongKey lists("lists", "com.zk/general/mover", 2);
const BoolKey log("log", "com.zk/general/mover", false);
const LongKey menu_bars("menu_bars", "com.zk/general/mover", 2);
const LongKey pictures("pictures", "com.zk/general/mover", 2);
const LongKey style_sheets("style_sheets", "com.zk/general/mover", 2);
const LongKey tables("tables", "com.zk/general/mover", 1);
const LongKey tips("tips", "com.zk/general/mover", 2);
}

namespace zkprefs::zk::general::auto_comment {
const BoolKey activated("activated", "com.zk/general/auto_comment", false);
const TextKey use_template("use_template", "com.zk/general/auto_comment", mosa::VString(""));
}

namespace zkprefs::zk::interface::developper {
const BoolKey allow_read_only_structure("allow_read_only_structure", "com.zk/interface/developper", true);
const LongKey design_acces("design_acces", "com.zk/interface/developper", 0);
const BoolKey disable_formula_editor_filtering("disable_formula_editor_filtering", "com.zk/interface/developper", false);
const BoolKey display_toolbar("display_toolbar", "com.zk/interface/developper", true);
}

namespace zkprefs::zk::interface::user {
const BoolKey can_change_password("can_change_password", "com.zk/interface/user", false);
const LongKey default_user("default_user", "com.zk/interface/user", 0);
const BoolKey display_list("display_list", "com.zk/interface/user", true);
const BoolKey display_toolbar("display_toolbar", "com.zk/interface/user", false);
const BoolKey flush_window("flush_window", "com.zk/interface/user", true);
const BoolKey print_progress("print_progress", "com.zk/interface/user", true);
const BoolKey sort_list("sort_list", "com.zk/interface/user", true);
const BoolKey splash_screen("splash_screen", "com.zk/interface/user", true);
const BoolKey formula_editor_with_full_lists("formula_editor_with_full_lists", "com.zk/interface/user", false);
}

namespace zkprefs::zk::interface::shortcuts::add_subform {
const LongKey key_code("key_code", "com.zk/interface/shortcuts/add_subform", 11311);
const BoolKey alt("alt", "com.zk/interface/shortcuts/add_subform", false);
const BoolKey command("command", "com.zk/interface/shortcuts/add_subform", true);
const BoolKey ctrl("ctrl", "com.zk/interface/shortcuts/add_subform", false);
const BoolKey shift("shift", "com.zk/interface/shortcuts/add_subform", true);
}

namespace zkprefs::zk::interface::shortcuts::accept_input_form {
const LongKey key_code("key_code", "com.zk/interface/shortcuts/accept_input_form", 19459);
const BoolKey alt("alt", "com.zk/interface/shortcuts/accept_input_form", false);
const BoolKey command("command", "com.zk/interface/shortcuts/accept_input_form", false);
const BoolKey ctrl("ctrl", "com.zk/interface/shortcuts/accept_input_form", false);
const BoolKey shift("shift", "com.zk/interface/shortcuts/accept_input_form", false);
}

namespace zkprefs::zk::interface::shortcuts::cancel_input_form {
const LongKey key_code("key_code", "com.zk/interface/shortcuts/cancel_input_form", 13595);
const BoolKey alt("alt", "com.zk/interface/shortcuts/cancel_input_form", false);
const BoolKey command("command", "com.zk/interface/shortcuts/cancel_input_form", false);
const BoolKey ctrl("ctrl", "com.zk/interface/shortcuts/cancel_input_form", false);
const BoolKey shift("shift", "com.zk/interface/shortcuts/cancel_input_form", false);
}

namespace zkprefs::zk::interface::misc {
const BoolKey fields_enterable_in_dialogs("fields_enterable_in_dialogs", "com.zk/interface/misc", true);
const BoolKey radio_buttons_grouped_by_name("radio_buttons_grouped_by_name", "com.zk/interface/misc", false);
const LongKey platform("platform", "com.zk/interface/misc", -1);
const LongKey mac_auto_platform("mac_auto_platform", "com.zk/interface/misc", -1);
const LongKey win_auto_platform("win_auto_platform", "com.zk/interface/misc", -1);
const BoolKey prevent_drop_not_coming_from_zk("prevent_drop_not_coming_from_zk", "com.zk/interface/misc", false);
}

namespace zkprefs::zk::compiler::options {
const LongKey compilation_path("compilation_path", "com.zk/compiler/options", 1);
const BoolKey display_warnings("display_warnings", "com.zk/compiler/options", false);
const BoolKey error_file("error_file", "com.zk/compiler/options", false);
const LongKey initialize_local_variables("initialize_local_variables", "com.zk/compiler/options", 1);
const BoolKey range_checking("range_checking", "com.zk/compiler/options", true);
const BoolKey symbol_file("symbol_file", "com.zk/compiler/options", false);
const BoolKey fat_binary("fat_binary", "com.zk/compiler/options", false);
}

namespace zkprefs::zk::compiler::typage {
const LongKey default_for_button("default_for_button", "com.zk/compiler/typage", 2);
const LongKey default_for_numeric("default_for_numeric", "com.zk/compiler/typage", 2);
}

namespace zkprefs::zk::compiler::method_suffix {
const TextKey arrays("arrays", "com.zk/compiler/method_suffix", mosa::VString("Arrays"));
const TextKey interprocess_arrays("interprocess_arrays", "com.zk/compiler/method_suffix", mosa::VString("Arrays_Inter"));
const TextKey interprocess_variables("interprocess_variables", "com.zk/compiler/method_suffix", mosa::VString("Variables_Inter"));
const TextKey methods("methods", "com.zk/compiler/method_suffix", mosa::VString("Methods"));
const TextKey variables("variables", "com.zk/compiler/method_suffix", mosa::VString("Variables"));
}

namespace zkprefs::zk::database::data_storage {
const BoolKey allow_data_read_only("allow_data_read_only", "com.zk/database/data_storage", false);
const BoolKey allow_deletion_control("allow_deletion_control", "com.zk/database/data_storage", false);
const BoolKey use_arobase_as_wildcard("use_arobase_as_wildcard", "com.zk/database/data_storage", false);
}

namespace zkprefs::zk::database::cache {
const LongKey size_maximum("size_maximum", "com.zk/database/cache", 400);
const LongKey size_minimum("size_minimum", "com.zk/database/cache", 100);
const LongKey size_reserved("size_reserved", "com.zk/database/cache", 512);
const LongKey percentage("percentage", "com.zk/database/cache", 50);
const LongKey size_fixed("size_fixed", "com.zk/database/cache", 200);
const BoolKey adaptative("adaptative", "com.zk/database/cache", true);
const TextKey flush_buffer_delay("flush_buffer_delay", "com.zk/database/cache", mosa::VString("20s"));
const BoolKey keep_in_physical_memory("keep_in_physical_memory", "com.zk/database/cache", false);
}

namespace zkprefs::zk::database::cpu_priority {
const LongKey for_mono("for_mono", "com.zk/database/cpu_priority", -2);
const LongKey for_remote("for_remote", "com.zk/database/cpu_priority", -2);
const LongKey for_server("for_server", "com.zk/database/cpu_priority", -2);
}

namespace zkprefs::zk::database::intl {
const LongKey object_inversion("object_inversion", "com.zk/database/intl", 0);
}

namespace zkprefs::zk::database::misc {
const BoolKey reload_form_during_print_selection("reload_form_during_print_selection", "com.zk/database/misc", false);
const BoolKey automatic_transactions("automatic_transactions", "com.zk/database/misc", false);
const BoolKey allow_nested_transactions("allow_nested_transactions", "com.zk/database/misc", true);
const BoolKey unicode_mode("unicode_mode", "com.zk/database/misc", true);
const BoolKey period_and_commas_in_numerics("period_and_commas_in_numerics", "com.zk/database/misc", true);
}

namespace zkprefs::zk::general {
const LongKey startup_environnement("startup_environnement", "com.zk/general", 0);
const BoolKey allow_user_settings("allow_user_settings", "com.zk/general", false);
}

namespace zkprefs::zk::server::network::options {
const BoolKey allow_Zk_remote_connexion("allow_Zk_remote_connexion", "com.zk/server/network/options", true);
const TextKey publication_name("publication_name", "com.zk/server/network/options", mosa::VString(""));
const LongKey publication_port("publication_port", "com.zk/server/network/options", 19813);
const BoolKey publish_at_startup("publish_at_startup", "com.zk/server/network/options", true);
}

namespace zkprefs::zk::server::network::client_server {
const LongKey connections_timeout("connections_timeout", "com.zk/server/network/client_server", 1);
const BoolKey auto_register_clients("auto_register_clients", "com.zk/server/network/client_server", false);
const LongKey update_resources_folder("update_resources_folder", "com.zk/server/network/client_server", 1);
const BoolKey use_encryption("use_encryption", "com.zk/server/network/client_server", false);
}

namespace zkprefs::zk::server::ip_config::allow_deny_table {
const ListKey allow_deny("allow_deny", "com.zk/server/ip_config/allow_deny_table");
}

namespace zkprefs::zk::server::misc {
const BoolKey query_by_formula_on_server("query_by_formula_on_server", "com.zk/server/misc", true);
const BoolKey order_by_formula_on_server("order_by_formula_on_server", "com.zk/server/misc", true);
const BoolKey query_by_formula_uses_joins("query_by_formula_uses_joins", "com.zk/server/misc", true);
const BoolKey open_admin_window_at_startup("open_admin_window_at_startup", "com.zk/server/misc", true);
}

namespace zkprefs::zk::sql::publication {
const BoolKey launch_at_startup("launch_at_startup", "com.zk/sql/publication", false);
const LongKey port_number("port_number", "com.zk/sql/publication", 19812);
const LongKey ip_address("ip_address", "com.zk/sql/publication", -1);
const BoolKey enable_ssl("enable_ssl", "com.zk/sql/publication", false);
const BoolKey allow_flash_player_requests("allow_flash_player_requests", "com.zk/sql/publication", false);
}

namespace zkprefs::zk::sql::access {
const LongKey data_read_only("data_read_only", "com.zk/sql/access", 0);
const LongKey data_read_write("data_read_write", "com.zk/sql/access", 0);
const LongKey full("full", "com.zk/sql/access", 1);
}

namespace zkprefs::zk::sql::engine {
const BoolKey auto_commit_transactions("auto_commit_transactions", "com.zk/sql/engine", false);
const BoolKey case_sensitive("case_sensitive", "com.zk/sql/engine", true);
}

namespace zkprefs::zk::web::standalone_server::configuration {
const BoolKey publish_at_startup("publish_at_startup", "com.zk/web/standalone_server/configuration", false);
const LongKey port_number("port_number", "com.zk/web/standalone_server/configuration", 80);
const LongKey ip_address("ip_address", "com.zk/web/standalone_server/configuration", 0);
const BoolKey allow_ssl("allow_ssl", "com.zk/web/standalone_server/configuration", true);
const LongKey https_port_number("https_port_number", "com.zk/web/standalone_server/configuration", 443);
const BoolKey reuse_context("reuse_context", "com.zk/web/standalone_server/configuration", true);
const BoolKey automatic_session_management("automatic_session_management", "com.zk/web/standalone_server/configuration", true);
}

namespace zkprefs::zk::web::standalone_server::options::filters {
const BoolKey allow_zksync_urls("allow_zksync_urls", "com.zk/web/standalone_server/options/filters", false);
}

namespace zkprefs::zk::web::standalone_server::configuration::hosts {
const ListKey host("host", "com.zk/web/standalone_server/configuration/hosts");
}

namespace zkprefs::zk::web::standalone_server::options::cache {
const BoolKey use_zk_web_cache("use_zk_web_cache", "com.zk/web/standalone_server/options/cache", false);
const LongKey cache_max_size("cache_max_size", "com.zk/web/standalone_server/options/cache", 524288);
const LongKey cached_object_max_size("cached_object_max_size", "com.zk/web/standalone_server/options/cache", 512);
}

namespace zkprefs::zk::web::standalone_server::options::web_processes {
const LongKey timeout_for_inactives("timeout_for_inactives", "com.zk/web/standalone_server/options/web_processes", 480);
const LongKey max_concurrent("max_concurrent", "com.zk/web/standalone_server/options/web_processes", 100);
const LongKey pool_min("pool_min", "com.zk/web/standalone_server/options/web_processes", 0);
const LongKey pool_max("pool_max", "com.zk/web/standalone_server/options/web_processes", 10);
}

namespace zkprefs::zk::web::standalone_server::options::web_passwords {
const LongKey kind("kind", "com.zk/web/standalone_server/options/web_passwords", 0);
const BoolKey with_zk_passwords("with_zk_passwords", "com.zk/web/standalone_server/options/web_passwords", false);
const LongKey generic_web_user("generic_web_user", "com.zk/web/standalone_server/options/web_passwords", 0);
}

namespace zkprefs::zk::web::standalone_server::options::text_conversion {
const BoolKey send_extended("send_extended", "com.zk/web/standalone_server/options/text_conversion", false);
const TextKey standard_set("standard_set", "com.zk/web/standalone_server/options/text_conversion", mosa::VString("UTF-8"));
}

namespace zkprefs::zk::web::standalone_server::options::keep_alive {
const BoolKey with_keep_alive("with_keep_alive", "com.zk/web/standalone_server/options/keep_alive", true);
const LongKey requests_number("requests_number", "com.zk/web/standalone_server/options/keep_alive", 100);
const LongKey timeout("timeout", "com.zk/web/standalone_server/options/keep_alive", 15);
}

namespace zkprefs::zk::web::standalone_server::log {
const LongKey format("format", "com.zk/web/standalone_server/log", 0);
const TextKey tokens("tokens", "com.zk/web/standalone_server/log", mosa::VString(""));
}

namespace zkprefs::zk::web::standalone_server::log::backup {
const LongKey mode("mode", "com.zk/web/standalone_server/log/backup", 0);
const TextKey hourly("hourly", "com.zk/web/standalone_server/log/backup", mosa::VString("12;0"));
const TextKey daily("daily", "com.zk/web/standalone_server/log/backup", mosa::VString("7;0"));
const TextKey weekly("weekly", "com.zk/web/standalone_server/log/backup", mosa::VString("1;{0;0}"));
const TextKey monthly("monthly", "com.zk/web/standalone_server/log/backup", mosa::VString("1;1;0"));
const LongKey size("size", "com.zk/web/standalone_server/log/backup", 1048576);
}

namespace zkprefs::zk::web::standalone_server::webservices::server {
const BoolKey allow_requests("allow_requests", "com.zk/web/standalone_server/webservices/server", true);
const TextKey name("name", "com.zk/web/standalone_server/webservices/server", mosa::VString("A_WebService"));
const TextKey name_space("name_space", "com.zk/web/standalone_server/webservices/server", mosa::VString("urn:zk:webservices"));
}

namespace zkprefs::zk::web::standalone_server::webservices::client {
const TextKey wizard_method_prefix("wizard_method_prefix", "com.zk/web/standalone_server/webservices/client", mosa::VString("proxy_"));
}

namespace zkprefs::zk::web::standalone_server::misc {
const BoolKey use_zkvar_comments("use_zkvar_comments", "com.zk/web/standalone_server/misc", true);
const BoolKey use_new_context_ref_mode("use_new_context_ref_mode", "com.zk/web/standalone_server/misc", true);
const BoolKey remove_slash("remove_slash", "com.zk/web/standalone_server/misc", false);
const BoolKey use_contextual_mode("use_contextual_mode", "com.zk/web/standalone_server/misc", false);
const BoolKey use_js_for_entry_control("use_js_for_entry_control", "com.zk/web/standalone_server/misc", false);
const BoolKey automatic_variables_management("automatic_variables_management", "com.zk/web/standalone_server/misc", false);
}

namespace zkprefs::zk::web::remote::configuration {
const BoolKey publish_at_startup("publish_at_startup", "com.zk/web/remote/configuration", false);
const LongKey port_number("port_number", "com.zk/web/remote/configuration", 80);
const LongKey ip_address("ip_address", "com.zk/web/remote/configuration", 0);
const BoolKey allow_ssl("allow_ssl", "com.zk/web/remote/configuration", true);
const LongKey https_port_number("https_port_number", "com.zk/web/remote/configuration", 443);
const BoolKey reuse_context("reuse_context", "com.zk/web/remote/configuration", true);
const BoolKey automatic_session_management("automatic_session_management", "com.zk/web/remote/configuration", true);
}

namespace zkprefs::zk::web::remote::options::filters {
const BoolKey allow_zksync_urls("allow_zksync_urls", "com.zk/web/remote/options/filters", false);
}

namespace zkprefs::zk::web::remote::configuration::hosts {
const ListKey host("host", "com.zk/web/remote/configuration/hosts");
}

namespace zkprefs::zk::web::remote::options::cache {
const BoolKey use_zk_web_cache("use_zk_web_cache", "com.zk/web/remote/options/cache", false);
const LongKey cache_max_size("cache_max_size", "com.zk/web/remote/options/cache", 524288);
const LongKey cached_object_max_size("cached_object_max_size", "com.zk/web/remote/options/cache", 512);
}

namespace zkprefs::zk::web::remote::options::web_processes {
const LongKey timeout_for_inactives("timeout_for_inactives", "com.zk/web/remote/options/web_processes", 480);
const LongKey max_concurrent("max_concurrent", "com.zk/web/remote/options/web_processes", 100);
const LongKey pool_min("pool_min", "com.zk/web/remote/options/web_processes", 0);
const LongKey pool_max("pool_max", "com.zk/web/remote/options/web_processes", 10);
}

namespace zkprefs::zk::web::remote::options::web_passwords {
const LongKey kind("kind", "com.zk/web/remote/options/web_passwords", 0);
const BoolKey with_zk_passwords("with_zk_passwords", "com.zk/web/remote/options/web_passwords", false);
const LongKey generic_web_user("generic_web_user", "com.zk/web/remote/options/web_passwords", 0);
}

namespace zkprefs::zk::web::remote::options::text_conversion {
const BoolKey send_extended("send_extended", "com.zk/web/remote/options/text_conversion", false);
const TextKey standard_set("standard_set", "com.zk/web/remote/options/text_conversion", mosa::VString("UTF-8"));
}

namespace zkprefs::zk::web::remote::options::keep_alive {
const BoolKey with_keep_alive("with_keep_alive", "com.zk/web/remote/options/keep_alive", true);
const LongKey requests_number("requests_number", "com.zk/web/remote/options/keep_alive", 100);
const LongKey timeout("timeout", "com.zk/web/remote/options/keep_alive", 15);
}

namespace zkprefs::zk::web::remote::log {
const LongKey format("format", "com.zk/web/remote/log", 0);
const TextKey tokens("tokens", "com.zk/web/remote/log", mosa::VString(""));
}

namespace zkprefs::zk::web::remote::log::backup {
const LongKey mode("mode", "com.zk/web/remote/log/backup", 0);
const TextKey hourly("hourly", "com.zk/web/remote/log/backup", mosa::VString(""));
const TextKey daily("daily", "com.zk/web/remote/log/backup", mosa::VString(""));
const TextKey weekly("weekly", "com.zk/web/remote/log/backup", mosa::VString(""));
const TextKey monthly("monthly", "com.zk/web/remote/log/backup", mosa::VString(""));
const LongKey size("size", "com.zk/web/remote/log/backup", 1048576);
}

namespace zkprefs::zk::web::remote::webservices::server {
const BoolKey allow_requests("allow_requests", "com.zk/web/remote/webservices/server", true);
const TextKey name("name", "com.zk/web/remote/webservices/server", mosa::VString("A_WebService"));
const TextKey name_space("name_space", "com.zk/web/remote/webservices/server", mosa::VString("urn:zk:webservices"));
}

namespace zkprefs::zk::web::remote::webservices::client {
const TextKey wizard_method_prefix("wizard_method_prefix", "com.zk/web/remote/webservices/client", mosa::VString("proxy_"));
}

namespace zkprefs::zk::web::remote::misc {
const BoolKey use_zkvar_comments("use_zkvar_comments", "com.zk/web/remote/misc", true);
const BoolKey use_new_context_ref_mode("use_new_context_ref_mode", "com.zk/web/remote/misc", true);
const BoolKey remove_slash("remove_slash", "com.zk/web/remote/misc", false);
const BoolKey use_contextual_mode("use_contextual_mode", "com.zk/web/remote/misc", false);
const BoolKey use_js_for_entry_control("use_js_for_entry_control", "com.zk/web/remote/misc", false);
const BoolKey automatic_variables_management("automatic_variables_management", "com.zk/web/remote/misc", false);
}

namespace zkprefs::zk::php {
const TextKey ip_address("ip_address", "com.zk/php", mosa::VString("127.0.0.1"));
const LongKey port_number("port_number", "com.zk/php", 8002);
const LongKey children_count("children_count", "com.zk/php", 5);
const LongKey max_requests("max_requests", "com.zk/php", 500);
const BoolKey dynamic_interpreter("dynamic_interpreter", "com.zk/php", false);
const BoolKey external_interpreter("external_interpreter", "com.zk/php", false);
}
namespace zkprefs {

const std::vector<PrefKeyEntry>& PreferenceKeyTable() {
  static const std::vector<PrefKeyEntry> table = {
    {&zkprefs::zk::prefs_kind, PrefType::kText, ""},
    {&zkprefs::zk::prefs_version, PrefType::kLong, "0"},
    {&zkprefs::zk::general::automatisms::startup_mode, PrefType::kEnum, "4"},
    {&zkprefs::zk::general::automatisms::automatic_exit_design, PrefType::kBool, "false"},
    {&zkprefs::zk::general::automatisms::automatic_form_creation, PrefType::kLong, "2"},
    {&zkprefs::zk::general::new_databases::automatic_backup_strategy, PrefType::kBool, "true"},
    {&zkprefs::zk::general::new_databases::create_package, PrefType::kBool, "true"},
    {&zkprefs::zk::general::new_databases::dialect, PrefType::kLong, "0"},
    {&zkprefs::zk::general::documentation::download_missing, PrefType::kBool, "false"},
    {&zkprefs::zk::general::documentation::local_path, PrefType::kText, ":xliff:AppCommonLocalDoc"},
    {&zkprefs::zk::general::documentation::source, PrefType::kText, "url"},
    {&zkprefs::zk::general::documentation::url, PrefType::kText, ":xliff:GeneralDocUrl"},
    {&zkprefs::zk::form_editor::move::auto_alignment, PrefType::kBool, "false"},
    {&zkprefs::zk::form_editor::move::auto_scroll, PrefType::kLong, "0"},
    {&zkprefs::zk::form_editor::move::step_using_keyboard, PrefType::kLong, "20"},
    {&zkprefs::zk::form_editor::display::default_shield, PrefType::kEnum, "1"},
    {&zkprefs::zk::form_editor::display::inherited_form, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::display::limits, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::display::markers, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::display::page_0, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::display::paper, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::display::rulers, PrefType::kBool, "true"},
    {&zkprefs::zk::form_editor::marker::color::alpha, PrefType::kLong, "255"},
    {&zkprefs::zk::form_editor::marker::color::red, PrefType::kLong, "0"},
    {&zkprefs::zk::form_editor::marker::color::green, PrefType::kLong, "0"},
    {&zkprefs::zk::form_editor::marker::color::blue, PrefType::kLong, "0"},
    {&zkprefs::zk::method_editor::syntax_style, PrefType::kElementList, ""},
    {&zkprefs::zk::method_editor::general::font_name, PrefType::kText, "default_font"},
    {&zkprefs::zk::method_editor::general::font_size, PrefType::kLong, "12"},
    {&zkprefs::zk::method_editor::options::indentation, PrefType::kLong, "10"},
    {&zkprefs::zk::method_editor::options::show_line_numbers, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::show_lists, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::suggest_constants, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::suggest_variables, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::suggest_tables, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::hilite_execution_line, PrefType::kBool, "true"},
    {&zkprefs::zk::method_editor::options::character_suggestion_validation, PrefType::kText, "tabAndDelimitors"},
    {&zkprefs::zk::method_editor::options::matching_parenthesis_style, PrefType::kText, "box"},
    {&zkprefs::zk::structure::graphic_quality, PrefType::kText, "high"},
    {&zkprefs::zk::structure::dimmed_folder, PrefType::kText, "dimmmed"},
    {&zkprefs::zk::structure::remote_open_mode, PrefType::kText, "read_only"},
    {&zkprefs::internal::private_use::offscreen_type, PrefType::kLong, "-3"},
    {&zkprefs::internal::private_use::offscreen_server_type, PrefType::kLong, "-3"},
    {&zkprefs::internal::windows::window, PrefType::kElementList, ""},
    {&zkprefs::internal::object_lib::thumb_size, PrefType::kLong8, "0"},
    {&zkprefs::internal::method_editor_dial::template_version, PrefType::kLong, "0"},
    {&zkprefs::internal::method_editor_dial::list_height, PrefType::kLong, "0"},
    {&zkprefs::internal::method_editor_dial::user_lists, PrefType::kText, "0/0/0/0/0/0/0/0"},
    {&zkprefs::internal::method_editor_dial::selected_submenus, PrefType::kText, "0/0/0/0/0/0/0/0"},
    {&zkprefs::internal::method_editor_dial::sizes_of_lists, PrefType::kText, "0/0/0/0/0/0/0/0"},
    {&zkprefs::internal::method_editor_dial::selected_plugins, PrefType::kText, "///////"},
    {&zkprefs::internal::layout_editor::show_props, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::show_tools, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::use_list, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::use_themes, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::show_more, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::fold_tools, PrefType::kBool, "true"},
    {&zkprefs::internal::layout_editor::prop_list_themes_shown, PrefType::kText, ""},
    {&zkprefs::internal::layout_editor::objects_template, PrefType::kText, ""},
    {&zkprefs::internal::AsciiZeroSuivant::zero, PrefType::kWord, "48"},
    {&zkprefs::internal::AsciiZeroSuivant::suivant, PrefType::kWord, "0"},
    {&zkprefs::internal::AsciiZeroSuivant::not_use_long_date, PrefType::kWord, "0"},
    {&zkprefs::internal::backup::completion, PrefType::kElementList, ""},
    {&zkprefs::zk::general::font::font_name, PrefType::kText, "default_font"},
    {&zkprefs::zk::general::font::font_size, PrefType::kLong, "12"},
    {&zkprefs::zk::general::mover::always_display_dialog, PrefType::kLong, "0"},
    {&zkprefs::zk::general::mover::filters, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::forms, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::lists, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::log, PrefType::kBool, "false"},
    {&zkprefs::zk::general::mover::menu_bars, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::pictures, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::style_sheets, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::mover::tables, PrefType::kEnum, "1"},
    {&zkprefs::zk::general::mover::tips, PrefType::kEnum, "2"},
    {&zkprefs::zk::general::auto_comment::activated, PrefType::kBool, "false"},
    {&zkprefs::zk::general::auto_comment::use_template, PrefType::kText, ""},
    {&zkprefs::zk::interface::developper::allow_read_only_structure, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::developper::design_acces, PrefType::kLong, "0"},
    {&zkprefs::zk::interface::developper::disable_formula_editor_filtering, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::developper::display_toolbar, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::can_change_password, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::user::default_user, PrefType::kLong, "0"},
    {&zkprefs::zk::interface::user::display_list, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::display_toolbar, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::user::flush_window, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::print_progress, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::sort_list, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::splash_screen, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::user::formula_editor_with_full_lists, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::add_subform::key_code, PrefType::kLong, "11311"},
    {&zkprefs::zk::interface::shortcuts::add_subform::alt, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::add_subform::command, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::shortcuts::add_subform::ctrl, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::add_subform::shift, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::shortcuts::accept_input_form::key_code, PrefType::kLong, "19459"},
    {&zkprefs::zk::interface::shortcuts::accept_input_form::alt, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::accept_input_form::command, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::accept_input_form::ctrl, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::accept_input_form::shift, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::cancel_input_form::key_code, PrefType::kLong, "13595"},
    {&zkprefs::zk::interface::shortcuts::cancel_input_form::alt, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::cancel_input_form::command, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::cancel_input_form::ctrl, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::shortcuts::cancel_input_form::shift, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::misc::fields_enterable_in_dialogs, PrefType::kBool, "true"},
    {&zkprefs::zk::interface::misc::radio_buttons_grouped_by_name, PrefType::kBool, "false"},
    {&zkprefs::zk::interface::misc::platform, PrefType::kLong, "-1"},
    {&zkprefs::zk::interface::misc::mac_auto_platform, PrefType::kLong, "-1"},
    {&zkprefs::zk::interface::misc::win_auto_platform, PrefType::kLong, "-1"},
    {&zkprefs::zk::interface::misc::prevent_drop_not_coming_from_zk, PrefType::kBool, "false"},
    {&zkprefs::zk::compiler::options::compilation_path, PrefType::kLong, "1"},
    {&zkprefs::zk::compiler::options::display_warnings, PrefType::kBool, "false"},
    {&zkprefs::zk::compiler::options::error_file, PrefType::kBool, "false"},
    {&zkprefs::zk::compiler::options::initialize_local_variables, PrefType::kLong, "1"},
    {&zkprefs::zk::compiler::options::range_checking, PrefType::kBool, "true"},
    {&zkprefs::zk::compiler::options::symbol_file, PrefType::kBool, "false"},
    {&zkprefs::zk::compiler::options::fat_binary, PrefType::kBool, "false"},
    {&zkprefs::zk::compiler::typage::default_for_button, PrefType::kLong, "2"},
    {&zkprefs::zk::compiler::typage::default_for_numeric, PrefType::kLong, "2"},
    {&zkprefs::zk::compiler::method_suffix::arrays, PrefType::kText, "Arrays"},
    {&zkprefs::zk::compiler::method_suffix::interprocess_arrays, PrefType::kText, "Arrays_Inter"},
    {&zkprefs::zk::compiler::method_suffix::interprocess_variables, PrefType::kText, "Variables_Inter"},
    {&zkprefs::zk::compiler::method_suffix::methods, PrefType::kText, "Methods"},
    {&zkprefs::zk::compiler::method_suffix::variables, PrefType::kText, "Variables"},
    {&zkprefs::zk::database::data_storage::allow_data_read_only, PrefType::kBool, "false"},
    {&zkprefs::zk::database::data_storage::allow_deletion_control, PrefType::kBool, "false"},
    {&zkprefs::zk::database::data_storage::use_arobase_as_wildcard, PrefType::kBool, "false"},
    {&zkprefs::zk::database::cache::size_maximum, PrefType::kLong, "400"},
    {&zkprefs::zk::database::cache::size_minimum, PrefType::kLong, "100"},
    {&zkprefs::zk::database::cache::size_reserved, PrefType::kLong, "512"},
    {&zkprefs::zk::database::cache::percentage, PrefType::kLong, "50"},
    {&zkprefs::zk::database::cache::size_fixed, PrefType::kLong, "200"},
    {&zkprefs::zk::database::cache::adaptative, PrefType::kBool, "true"},
    {&zkprefs::zk::database::cache::flush_buffer_delay, PrefType::kText, "20s"},
    {&zkprefs::zk::database::cache::keep_in_physical_memory, PrefType::kBool, "false"},
    {&zkprefs::zk::database::cpu_priority::for_mono, PrefType::kLong, "-2"},
    {&zkprefs::zk::database::cpu_priority::for_remote, PrefType::kLong, "-2"},
    {&zkprefs::zk::database::cpu_priority::for_server, PrefType::kLong, "-2"},
    {&zkprefs::zk::database::intl::object_inversion, PrefType::kLong, "0"},
    {&zkprefs::zk::database::misc::reload_form_during_print_selection, PrefType::kBool, "false"},
    {&zkprefs::zk::database::misc::automatic_transactions, PrefType::kBool, "false"},
    {&zkprefs::zk::database::misc::allow_nested_transactions, PrefType::kBool, "true"},
    {&zkprefs::zk::database::misc::unicode_mode, PrefType::kBool, "true"},
    {&zkprefs::zk::database::misc::period_and_commas_in_numerics, PrefType::kBool, "true"},
    {&zkprefs::zk::general::startup_environnement, PrefType::kEnum, "0"},
    {&zkprefs::zk::general::allow_user_settings, PrefType::kBool, "false"},
    {&zkprefs::zk::server::network::options::allow_Zk_remote_connexion, PrefType::kBool, "true"},
    {&zkprefs::zk::server::network::options::publication_name, PrefType::kText, ""},
    {&zkprefs::zk::server::network::options::publication_port, PrefType::kLong, "19813"},
    {&zkprefs::zk::server::network::options::publish_at_startup, PrefType::kBool, "true"},
    {&zkprefs::zk::server::network::client_server::connections_timeout, PrefType::kLong, "1"},
    {&zkprefs::zk::server::network::client_server::auto_register_clients, PrefType::kBool, "false"},
    {&zkprefs::zk::server::network::client_server::update_resources_folder, PrefType::kLong, "1"},
    {&zkprefs::zk::server::network::client_server::use_encryption, PrefType::kBool, "false"},
    {&zkprefs::zk::server::ip_config::allow_deny_table::allow_deny, PrefType::kElementList, ""},
    {&zkprefs::zk::server::misc::query_by_formula_on_server, PrefType::kBool, "true"},
    {&zkprefs::zk::server::misc::order_by_formula_on_server, PrefType::kBool, "true"},
    {&zkprefs::zk::server::misc::query_by_formula_uses_joins, PrefType::kBool, "true"},
    {&zkprefs::zk::server::misc::open_admin_window_at_startup, PrefType::kBool, "true"},
    {&zkprefs::zk::sql::publication::launch_at_startup, PrefType::kBool, "false"},
    {&zkprefs::zk::sql::publication::port_number, PrefType::kLong, "19812"},
    {&zkprefs::zk::sql::publication::ip_address, PrefType::kLong, "-1"},
    {&zkprefs::zk::sql::publication::enable_ssl, PrefType::kBool, "false"},
    {&zkprefs::zk::sql::publication::allow_flash_player_requests, PrefType::kBool, "false"},
    {&zkprefs::zk::sql::access::data_read_only, PrefType::kLong, "0"},
    {&zkprefs::zk::sql::access::data_read_write, PrefType::kLong, "0"},
    {&zkprefs::zk::sql::access::full, PrefType::kLong, "1"},
    {&zkprefs::zk::sql::engine::auto_commit_transactions, PrefType::kBool, "false"},
    {&zkprefs::zk::sql::engine::case_sensitive, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::configuration::publish_at_startup, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::configuration::port_number, PrefType::kLong, "80"},
    {&zkprefs::zk::web::standalone_server::configuration::ip_address, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::configuration::allow_ssl, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::configuration::https_port_number, PrefType::kLong, "443"},
    {&zkprefs::zk::web::standalone_server::configuration::reuse_context, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::configuration::automatic_session_management, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::options::filters::allow_zksync_urls, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::configuration::hosts::host, PrefType::kElementList, ""},
    {&zkprefs::zk::web::standalone_server::options::cache::use_zk_web_cache, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::options::cache::cache_max_size, PrefType::kLong, "524288"},
    {&zkprefs::zk::web::standalone_server::options::cache::cached_object_max_size, PrefType::kLong, "512"},
    {&zkprefs::zk::web::standalone_server::options::web_processes::timeout_for_inactives, PrefType::kLong, "480"},
    {&zkprefs::zk::web::standalone_server::options::web_processes::max_concurrent, PrefType::kLong, "100"},
    {&zkprefs::zk::web::standalone_server::options::web_processes::pool_min, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::options::web_processes::pool_max, PrefType::kLong, "10"},
    {&zkprefs::zk::web::standalone_server::options::web_passwords::kind, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::options::web_passwords::with_zk_passwords, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::options::web_passwords::generic_web_user, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::options::text_conversion::send_extended, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::options::text_conversion::standard_set, PrefType::kText, "UTF-8"},
    {&zkprefs::zk::web::standalone_server::options::keep_alive::with_keep_alive, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::options::keep_alive::requests_number, PrefType::kLong, "100"},
    {&zkprefs::zk::web::standalone_server::options::keep_alive::timeout, PrefType::kLong, "15"},
    {&zkprefs::zk::web::standalone_server::log::format, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::log::tokens, PrefType::kText, ""},
    {&zkprefs::zk::web::standalone_server::log::backup::mode, PrefType::kLong, "0"},
    {&zkprefs::zk::web::standalone_server::log::backup::hourly, PrefType::kText, "12;0"},
    {&zkprefs::zk::web::standalone_server::log::backup::daily, PrefType::kText, "7;0"},
    {&zkprefs::zk::web::standalone_server::log::backup::weekly, PrefType::kText, "1;{0;0}"},
    {&zkprefs::zk::web::standalone_server::log::backup::monthly, PrefType::kText, "1;1;0"},
    {&zkprefs::zk::web::standalone_server::log::backup::size, PrefType::kLong, "1048576"},
    {&zkprefs::zk::web::standalone_server::webservices::server::allow_requests, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::webservices::server::name, PrefType::kText, "A_WebService"},
    {&zkprefs::zk::web::standalone_server::webservices::server::name_space, PrefType::kText, "urn:zk:webservices"},
    {&zkprefs::zk::web::standalone_server::webservices::client::wizard_method_prefix, PrefType::kText, "proxy_"},
    {&zkprefs::zk::web::standalone_server::misc::use_zkvar_comments, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::misc::use_new_context_ref_mode, PrefType::kBool, "true"},
    {&zkprefs::zk::web::standalone_server::misc::remove_slash, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::misc::use_contextual_mode, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::misc::use_js_for_entry_control, PrefType::kBool, "false"},
    {&zkprefs::zk::web::standalone_server::misc::automatic_variables_management, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::configuration::publish_at_startup, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::configuration::port_number, PrefType::kLong, "80"},
    {&zkprefs::zk::web::remote::configuration::ip_address, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::configuration::allow_ssl, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::configuration::https_port_number, PrefType::kLong, "443"},
    {&zkprefs::zk::web::remote::configuration::reuse_context, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::configuration::automatic_session_management, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::options::filters::allow_zksync_urls, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::configuration::hosts::host, PrefType::kElementList, ""},
    {&zkprefs::zk::web::remote::options::cache::use_zk_web_cache, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::options::cache::cache_max_size, PrefType::kLong, "524288"},
    {&zkprefs::zk::web::remote::options::cache::cached_object_max_size, PrefType::kLong, "512"},
    {&zkprefs::zk::web::remote::options::web_processes::timeout_for_inactives, PrefType::kLong, "480"},
    {&zkprefs::zk::web::remote::options::web_processes::max_concurrent, PrefType::kLong, "100"},
    {&zkprefs::zk::web::remote::options::web_processes::pool_min, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::options::web_processes::pool_max, PrefType::kLong, "10"},
    {&zkprefs::zk::web::remote::options::web_passwords::kind, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::options::web_passwords::with_zk_passwords, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::options::web_passwords::generic_web_user, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::options::text_conversion::send_extended, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::options::text_conversion::standard_set, PrefType::kText, "UTF-8"},
    {&zkprefs::zk::web::remote::options::keep_alive::with_keep_alive, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::options::keep_alive::requests_number, PrefType::kLong, "100"},
    {&zkprefs::zk::web::remote::options::keep_alive::timeout, PrefType::kLong, "15"},
    {&zkprefs::zk::web::remote::log::format, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::log::tokens, PrefType::kText, ""},
    {&zkprefs::zk::web::remote::log::backup::mode, PrefType::kLong, "0"},
    {&zkprefs::zk::web::remote::log::backup::hourly, PrefType::kText, ""},
    {&zkprefs::zk::web::remote::log::backup::daily, PrefType::kText, ""},
    {&zkprefs::zk::web::remote::log::backup::weekly, PrefType::kText, ""},
    {&zkprefs::zk::web::remote::log::backup::monthly, PrefType::kText, ""},
    {&zkprefs::zk::web::remote::log::backup::size, PrefType::kLong, "1048576"},
    {&zkprefs::zk::web::remote::webservices::server::allow_requests, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::webservices::server::name, PrefType::kText, "A_WebService"},
    {&zkprefs::zk::web::remote::webservices::server::name_space, PrefType::kText, "urn:zk:webservices"},
    {&zkprefs::zk::web::remote::webservices::client::wizard_method_prefix, PrefType::kText, "proxy_"},
    {&zkprefs::zk::web::remote::misc::use_zkvar_comments, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::misc::use_new_context_ref_mode, PrefType::kBool, "true"},
    {&zkprefs::zk::web::remote::misc::remove_slash, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::misc::use_contextual_mode, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::misc::use_js_for_entry_control, PrefType::kBool, "false"},
    {&zkprefs::zk::web::remote::misc::automatic_variables_management, PrefType::kBool, "false"},
    {&zkprefs::zk::php::ip_address, PrefType::kText, "127.0.0.1"},
    {&zkprefs::zk::php::port_number, PrefType::kLong, "8002"},
    {&zkprefs::zk::php::children_count, PrefType::kLong, "5"},
    {&zkprefs::zk::php::max_requests, PrefType::kLong, "500"},
    {&zkprefs::zk::php::dynamic_interpreter, PrefType::kBool, "false"},
    {&zkprefs::zk::php::external_interpreter, PrefType::kBool, "false"},
  };
  return table;
}

}  // namespace zkprefs
