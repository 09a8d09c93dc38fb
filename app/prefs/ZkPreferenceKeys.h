// The preference keys of the system: element path, attribute name, type and default of every
// setting read from the settings stores. Built once before main runs; readers use the objects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/app/VPreferences.h"

namespace zkprefs {

using BoolKey = mosa::StBagKeyWithDefault<bool, mosa::VBoolean>;
using LongKey = mosa::StBagKeyWithDefault<int32_t, mosa::VLong>;
using WordKey = mosa::StBagKeyWithDefault<int16_t, mosa::VWord>;
using Long8Key = mosa::StBagKeyWithDefault<int64_t, mosa::VLong8>;
using TextKey = mosa::StBagKeyWithDefault<mosa::VString, mosa::VString>;
// An element list: its path and element name only.
using ListKey = mosa::VPreferenceKey;

enum class PrefType { kBool, kLong, kWord, kLong8, kText, kEnum, kElementList };

struct PrefKeyEntry {
  const mosa::VPreferenceKey* key;
  PrefType type;
  const char* defaultText;  // the default as text ("true", "12", "20s"; empty for lists)
};

// Every key in the order of construction.
const std::vector<PrefKeyEntry>& PreferenceKeyTable();

// Vocabulary of some text keys.
extern const char* const kGraphicQualityHigh;
extern const char* const kGraphicQualityStandard;
extern const char* const kDimmedFolderDimmed;
extern const char* const kDimmedFolderInvisible;
extern const char* const kRemoteOpenReadOnly;
extern const char* const kRemoteOpenReadWrite;
extern const char* const kDefaultFontName;
extern const char* const kDefaultHostName;
extern const char* const kDefaultHostRoot;
extern const char* const kDefaultHostHomePage;

}  // namespace zkprefs

namespace zkprefs::zk {
extern const TextKey prefs_kind;
extern const LongKey prefs_version;
}

namespace zkprefs::zk::general::automatisms {
extern const LongKey startup_mode;
extern const BoolKey automatic_exit_design;
extern const LongKey automatic_form_creation;
}

namespace zkprefs::zk::general::new_databases {
extern const BoolKey automatic_backup_strategy;
extern const BoolKey create_package;
extern const LongKey dialect;
}

namespace zkprefs::zk::general::documentation {
extern const BoolKey download_missing;
extern const TextKey local_path;
extern const TextKey source;
extern const TextKey url;
}

namespace zkprefs::zk::form_editor::move {
extern const BoolKey auto_alignment;
extern const LongKey auto_scroll;
extern const LongKey step_using_keyboard;
}

namespace zkprefs::zk::form_editor::display {
extern const LongKey default_shield;
extern const BoolKey inherited_form;
extern const BoolKey limits;
extern const BoolKey markers;
extern const BoolKey page_0;
extern const BoolKey paper;
extern const BoolKey rulers;
}

namespace zkprefs::zk::form_editor::marker::color {
extern const LongKey alpha;
extern const LongKey red;
extern const LongKey green;
extern const LongKey blue;
}

namespace zkprefs::zk::method_editor {
extern const ListKey syntax_style;
}

namespace zkprefs::zk::method_editor::general {
extern const TextKey font_name;
extern const LongKey font_size;
}

namespace zkprefs::zk::method_editor::options {
extern const LongKey indentation;
extern const BoolKey show_line_numbers;
extern const BoolKey show_lists;
extern const BoolKey suggest_constants;
extern const BoolKey suggest_variables;
extern const BoolKey suggest_tables;
extern const BoolKey hilite_execution_line;
extern const TextKey character_suggestion_validation;
extern const TextKey matching_parenthesis_style;
}

namespace zkprefs::zk::structure {
extern const TextKey graphic_quality;
extern const TextKey dimmed_folder;
extern const TextKey remote_open_mode;
}

namespace zkprefs::internal::private_use {
extern const LongKey offscreen_type;
extern const LongKey offscreen_server_type;
}

namespace zkprefs::internal::windows {
extern const ListKey window;
}

namespace zkprefs::internal::object_lib {
extern const Long8Key thumb_size;
}

namespace zkprefs::internal::method_editor_dial {
extern const LongKey template_version;
extern const LongKey list_height;
extern const TextKey user_lists;
extern const TextKey selected_submenus;
extern const TextKey sizes_of_lists;
extern const TextKey selected_plugins;
}

namespace zkprefs::internal::layout_editor {
extern const BoolKey show_props;
extern const BoolKey show_tools;
extern const BoolKey use_list;
extern const BoolKey use_themes;
extern const BoolKey show_more;
extern const BoolKey fold_tools;
extern const TextKey prop_list_themes_shown;
extern const TextKey objects_template;
}

namespace zkprefs::internal::AsciiZeroSuivant {
extern const WordKey zero;
extern const WordKey suivant;
extern const WordKey not_use_long_date;
}

namespace zkprefs::internal::backup {
extern const ListKey completion;
}

namespace zkprefs::zk::general::font {
extern const TextKey font_name;
extern const LongKey font_size;
}

namespace zkprefs::zk::general::mover {
extern const LongKey always_display_dialog;
extern const LongKey filters;
extern const LongKey forms;
extern const LongKey lists;
extern const BoolKey log;
extern const LongKey menu_bars;
extern const LongKey pictures;
extern const LongKey style_sheets;
extern const LongKey tables;
extern const LongKey tips;
}

namespace zkprefs::zk::general::auto_comment {
extern const BoolKey activated;
extern const TextKey use_template;
}

namespace zkprefs::zk::interface::developper {
extern const BoolKey allow_read_only_structure;
extern const LongKey design_acces;
extern const BoolKey disable_formula_editor_filtering;
extern const BoolKey display_toolbar;
}

namespace zkprefs::zk::interface::user {
extern const BoolKey can_change_password;
extern const LongKey default_user;
extern const BoolKey display_list;
extern const BoolKey display_toolbar;
extern const BoolKey flush_window;
extern const BoolKey print_progress;
extern const BoolKey sort_list;
extern const BoolKey splash_screen;
extern const BoolKey formula_editor_with_full_lists;
}

namespace zkprefs::zk::interface::shortcuts::add_subform {
extern const LongKey key_code;
extern const BoolKey alt;
extern const BoolKey command;
extern const BoolKey ctrl;
extern const BoolKey shift;
}

namespace zkprefs::zk::interface::shortcuts::accept_input_form {
extern const LongKey key_code;
extern const BoolKey alt;
extern const BoolKey command;
extern const BoolKey ctrl;
extern const BoolKey shift;
}

namespace zkprefs::zk::interface::shortcuts::cancel_input_form {
extern const LongKey key_code;
extern const BoolKey alt;
extern const BoolKey command;
extern const BoolKey ctrl;
extern const BoolKey shift;
}

namespace zkprefs::zk::interface::misc {
extern const BoolKey fields_enterable_in_dialogs;
extern const BoolKey radio_buttons_grouped_by_name;
extern const LongKey platform;
extern const LongKey mac_auto_platform;
extern const LongKey win_auto_platform;
extern const BoolKey prevent_drop_not_coming_from_zk;
}

namespace zkprefs::zk::compiler::options {
extern const LongKey compilation_path;
extern const BoolKey display_warnings;
extern const BoolKey error_file;
extern const LongKey initialize_local_variables;
extern const BoolKey range_checking;
extern const BoolKey symbol_file;
extern const BoolKey fat_binary;
}

namespace zkprefs::zk::compiler::typage {
extern const LongKey default_for_button;
extern const LongKey default_for_numeric;
}

namespace zkprefs::zk::compiler::method_suffix {
extern const TextKey arrays;
extern const TextKey interprocess_arrays;
extern const TextKey interprocess_variables;
extern const TextKey methods;
extern const TextKey variables;
}

namespace zkprefs::zk::database::data_storage {
extern const BoolKey allow_data_read_only;
extern const BoolKey allow_deletion_control;
extern const BoolKey use_arobase_as_wildcard;
}

namespace zkprefs::zk::database::cache {
extern const LongKey size_maximum;
extern const LongKey size_minimum;
extern const LongKey size_reserved;
extern const LongKey percentage;
extern const LongKey size_fixed;
extern const BoolKey adaptative;
extern const TextKey flush_buffer_delay;
extern const BoolKey keep_in_physical_memory;
}

namespace zkprefs::zk::database::cpu_priority {
extern const LongKey for_mono;
extern const LongKey for_remote;
extern const LongKey for_server;
}

namespace zkprefs::zk::database::intl {
extern const LongKey object_inversion;
}

namespace zkprefs::zk::database::misc {
extern const BoolKey reload_form_during_print_selection;
extern const BoolKey automatic_transactions;
extern const BoolKey allow_nested_transactions;
extern const BoolKey unicode_mode;
extern const BoolKey period_and_commas_in_numerics;
}

namespace zkprefs::zk::general {
extern const LongKey startup_environnement;
extern const BoolKey allow_user_settings;
}

namespace zkprefs::zk::server::network::options {
extern const BoolKey allow_Zk_remote_connexion;
extern const TextKey publication_name;
extern const LongKey publication_port;
extern const BoolKey publish_at_startup;
}

namespace zkprefs::zk::server::network::client_server {
extern const LongKey connections_timeout;
extern const BoolKey auto_register_clients;
extern const LongKey update_resources_folder;
extern const BoolKey use_encryption;
}

namespace zkprefs::zk::server::ip_config::allow_deny_table {
extern const ListKey allow_deny;
}

namespace zkprefs::zk::server::misc {
extern const BoolKey query_by_formula_on_server;
extern const BoolKey order_by_formula_on_server;
extern const BoolKey query_by_formula_uses_joins;
extern const BoolKey open_admin_window_at_startup;
}

namespace zkprefs::zk::sql::publication {
extern const BoolKey launch_at_startup;
extern const LongKey port_number;
extern const LongKey ip_address;
extern const BoolKey enable_ssl;
extern const BoolKey allow_flash_player_requests;
}

namespace zkprefs::zk::sql::access {
extern const LongKey data_read_only;
extern const LongKey data_read_write;
extern const LongKey full;
}

namespace zkprefs::zk::sql::engine {
extern const BoolKey auto_commit_transactions;
extern const BoolKey case_sensitive;
}

namespace zkprefs::zk::web::standalone_server::configuration {
extern const BoolKey publish_at_startup;
extern const LongKey port_number;
extern const LongKey ip_address;
extern const BoolKey allow_ssl;
extern const LongKey https_port_number;
extern const BoolKey reuse_context;
extern const BoolKey automatic_session_management;
}

namespace zkprefs::zk::web::standalone_server::options::filters {
extern const BoolKey allow_zksync_urls;
}

namespace zkprefs::zk::web::standalone_server::configuration::hosts {
extern const ListKey host;
}

namespace zkprefs::zk::web::standalone_server::options::cache {
extern const BoolKey use_zk_web_cache;
extern const LongKey cache_max_size;
extern const LongKey cached_object_max_size;
}

namespace zkprefs::zk::web::standalone_server::options::web_processes {
extern const LongKey timeout_for_inactives;
extern const LongKey max_concurrent;
extern const LongKey pool_min;
extern const LongKey pool_max;
}

namespace zkprefs::zk::web::standalone_server::options::web_passwords {
extern const LongKey kind;
extern const BoolKey with_zk_passwords;
extern const LongKey generic_web_user;
}

namespace zkprefs::zk::web::standalone_server::options::text_conversion {
extern const BoolKey send_extended;
extern const TextKey standard_set;
}

namespace zkprefs::zk::web::standalone_server::options::keep_alive {
extern const BoolKey with_keep_alive;
extern const LongKey requests_number;
extern const LongKey timeout;
}

namespace zkprefs::zk::web::standalone_server::log {
extern const LongKey format;
extern const TextKey tokens;
}

namespace zkprefs::zk::web::standalone_server::log::backup {
extern const LongKey mode;
extern const TextKey hourly;
extern const TextKey daily;
extern const TextKey weekly;
extern const TextKey monthly;
extern const LongKey size;
}

namespace zkprefs::zk::web::standalone_server::webservices::server {
extern const BoolKey allow_requests;
extern const TextKey name;
extern const TextKey name_space;
}

namespace zkprefs::zk::web::standalone_server::webservices::client {
extern const TextKey wizard_method_prefix;
}

namespace zkprefs::zk::web::standalone_server::misc {
extern const BoolKey use_zkvar_comments;
extern const BoolKey use_new_context_ref_mode;
extern const BoolKey remove_slash;
extern const BoolKey use_contextual_mode;
extern const BoolKey use_js_for_entry_control;
extern const BoolKey automatic_variables_management;
}

namespace zkprefs::zk::web::remote::configuration {
extern const BoolKey publish_at_startup;
extern const LongKey port_number;
extern const LongKey ip_address;
extern const BoolKey allow_ssl;
extern const LongKey https_port_number;
extern const BoolKey reuse_context;
extern const BoolKey automatic_session_management;
}

namespace zkprefs::zk::web::remote::options::filters {
extern const BoolKey allow_zksync_urls;
}

namespace zkprefs::zk::web::remote::configuration::hosts {
extern const ListKey host;
}

namespace zkprefs::zk::web::remote::options::cache {
extern const BoolKey use_zk_web_cache;
extern const LongKey cache_max_size;
extern const LongKey cached_object_max_size;
}

namespace zkprefs::zk::web::remote::options::web_processes {
extern const LongKey timeout_for_inactives;
extern const LongKey max_concurrent;
extern const LongKey pool_min;
extern const LongKey pool_max;
}

namespace zkprefs::zk::web::remote::options::web_passwords {
extern const LongKey kind;
extern const BoolKey with_zk_passwords;
extern const LongKey generic_web_user;
}

namespace zkprefs::zk::web::remote::options::text_conversion {
extern const BoolKey send_extended;
extern const TextKey standard_set;
}

namespace zkprefs::zk::web::remote::options::keep_alive {
extern const BoolKey with_keep_alive;
extern const LongKey requests_number;
extern const LongKey timeout;
}

namespace zkprefs::zk::web::remote::log {
extern const LongKey format;
extern const TextKey tokens;
}

namespace zkprefs::zk::web::remote::log::backup {
extern const LongKey mode;
extern const TextKey hourly;
extern const TextKey daily;
extern const TextKey weekly;
extern const TextKey monthly;
extern const LongKey size;
}

namespace zkprefs::zk::web::remote::webservices::server {
extern const BoolKey allow_requests;
extern const TextKey name;
extern const TextKey name_space;
}

namespace zkprefs::zk::web::remote::webservices::client {
extern const TextKey wizard_method_prefix;
}

namespace zkprefs::zk::web::remote::misc {
extern const BoolKey use_zkvar_comments;
extern const BoolKey use_new_context_ref_mode;
extern const BoolKey remove_slash;
extern const BoolKey use_contextual_mode;
extern const BoolKey use_js_for_entry_control;
extern const BoolKey automatic_variables_management;
}

namespace zkprefs::zk::php {
extern const TextKey ip_address;
extern const LongKey port_number;
extern const LongKey children_count;
extern const LongKey max_requests;
extern const BoolKey dynamic_interpreter;
extern const BoolKey external_interpreter;
}
