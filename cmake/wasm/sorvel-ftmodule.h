/* The FreeType modules the WebAssembly program uses: the project's fonts
   are TrueType faces and collections, read for their unhinted outlines. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
/* EOF */
