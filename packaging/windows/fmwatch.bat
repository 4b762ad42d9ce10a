@echo off
rem FMWATCH for the BBS whose drive C: is the folder C:\DOSBOX\BBS\.
set HOMEPATH=C:\DOSBOX\BBS\
cd /d C:\DOSBOX\BBS\DISPLAY
C:\FASTMOVE\FMWATCH.exe
