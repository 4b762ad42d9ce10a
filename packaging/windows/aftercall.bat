@echo off
rem Run by the BBS after each call on node 3.
set HOMEPATH=C:\BBS\
set WCNODEID=3
C:\FASTMOVE\FASTMOVE.exe
cd /d C:\BBS\DISPLAY
C:\FASTMOVE\TopBoard.exe
