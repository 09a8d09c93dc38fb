# XLIFF keys and ordered groups of the application's localisation (en.lproj/zkapp.xlf).

# Progress titles of the resource-folder cache and its synchronisation.
key AppCommonCheckingFolders "Checking folders"
key AppCommonCheckingFiles "Checking files"
key AppCommonDownloadingFiles "Downloading files"
key AppCommonDownloadingBytes "Downloading"
key AppCommonDecompressingFiles "Decompressing files"
key AppCommonBuildresCache "The server is preparing the resources"
key AppCommonUploading "Uploading "

# The question asked before the resources are updated from the server.
key ConfirmUpdateResources "The server holds newer resources. Update them now?"
key CommonYes "Yes"
key CommonNo "No"

# Language errors above 9000, and the synchronisation failure ({folder_name} is the folder).
key Error9500 "The operation is not supported in this context."
key Error9980 "The XSL transformation failed."
key Error-10517 "The {folder_name} folder could not be synchronised with the server."

# Names of the database methods 1 to 14, in order.
group DatabaseMethodNames
  "On Startup"
  "On Exit"
  "On Web Connection"
  "On Web Authentication"
  "On Server Startup"
  "On Server Shutdown"
  "On Server Open Connection"
  "On Server Close Connection"
  "On Backup Startup"
  "On Backup Shutdown"
  "On Drop"
  "On SQL Authentication"
  "On Host Database Event"
  "On System Event"
end

# Structure definitions.
key XmlStruct_FailedToParseDefinition "The structure definition could not be read: it is not a well-formed XML document."
key XmlStruct_FailedToCreateElements "The tables and fields of the structure definition could not be created."
key XmlStruct_CannotImportResources "The pseudo-resources of the XML export could not be imported."

# The users and groups are being edited elsewhere.
key LOCKED_CS_UserGroups "The users and groups are being edited by another user."
key LOCKED_CS_ExplainCantEdit "You can look at them but not change them."

# The web server's request to install the helper for a port below 1024.
key Message_HelperToolInstall "The web server needs the helper tool to publish on port [#port]. Install it?"
