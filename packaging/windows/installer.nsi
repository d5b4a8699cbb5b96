; The 64-bit installer of ArvelLTE Manager: the manager, the flasher and arvelctl in one
; folder, Start-menu entries, the .tvk file type and the manual. The uninstaller removes the
; programs and leaves the user's settings and data (%APPDATA% and %LOCALAPPDATA%
; \ArvelLTEManager) alone.
; makensis -DVERSION=1.0.0 -DSTAGE=DIR -DOUTFILE=FILE.exe installer.nsi
Unicode true
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

!define APP "ArvelLTE Manager"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ArvelLTEManager"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "Software\ArvelLTEManager" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define MUI_ICON "${STAGE}\ArvelLTEManager.ico"
!define MUI_UNICON "${STAGE}\ArvelLTEManager.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Czech"
!insertmacro MUI_LANGUAGE "Swedish"
!insertmacro MUI_LANGUAGE "Slovak"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\ArvelLTE Manager.lnk" "$INSTDIR\ArvelLTEManager.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\Arvel2update.lnk" "$INSTDIR\Arvel2update.exe"
  ; The manual in the manager's help window, at its start page, in the program's language.
  IfFileExists "$INSTDIR\help\pl\contents.tsv" 0 +2
    CreateShortcut "$SMPROGRAMS\${APP}\Pomoc - Manual.lnk" "$INSTDIR\ArvelLTEManager.exe" "--help-section start"
  CreateShortcut "$SMPROGRAMS\${APP}\Uninstall.lnk" "$INSTDIR\Uninstall.exe"

  ; Settings files (.tvk) open in the manager.
  WriteRegStr HKLM "Software\Classes\.tvk" "" "ArvelLTEManager.tvk"
  WriteRegStr HKLM "Software\Classes\ArvelLTEManager.tvk" "" "ArvelLTE settings file"
  WriteRegStr HKLM "Software\Classes\ArvelLTEManager.tvk\DefaultIcon" "" "$INSTDIR\ArvelLTEManager.exe,0"
  WriteRegStr HKLM "Software\Classes\ArvelLTEManager.tvk\shell\open\command" "" '"$INSTDIR\ArvelLTEManager.exe" "%1"'

  WriteRegStr HKLM "Software\ArvelLTEManager" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "ArvelLTE Manager developers"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\ArvelLTEManager.exe,0"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: the user's config.ini, backups and sites database
  ; live in the user's own folders and stay.
  RMDir /r "$INSTDIR\data"
  RMDir /r "$INSTDIR\help"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\sqldrivers"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\*.ico"
  Delete "$INSTDIR\qt.conf"
  RMDir "$INSTDIR"
  RMDir /r "$SMPROGRAMS\${APP}"
  DeleteRegKey HKLM "Software\Classes\ArvelLTEManager.tvk"
  ReadRegStr $0 HKLM "Software\Classes\.tvk" ""
  StrCmp $0 "ArvelLTEManager.tvk" 0 +2
    DeleteRegKey HKLM "Software\Classes\.tvk"
  DeleteRegKey HKLM "Software\ArvelLTEManager"
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
