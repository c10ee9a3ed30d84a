#!/bin/sh
# make demo's last step: runs the demonstration program in its folder (the
# first argument), then tells in one line what its exit code means. Ends with
# 0 for the program's two ordinary endings (0 and 1), else with its code.
cd "$1" || exit 2
before=$(stat -c %y ERREUR.LOG 2>/dev/null)
./demo
code=$?
after=$(stat -c %y ERREUR.LOG 2>/dev/null)
case $code in
  0) why="the operation was stopped" ;;
  1) if [ -n "$after" ] && [ "$after" != "$before" ]; then
       why="the report was written ($1/ERREUR.LOG)"
     else
       why="an error ended it (its line above)"
     fi ;;
  2) why="it refused to start (the line above tells why)" ;;
  *) if [ "$code" -gt 128 ]; then
       why="the signal SIG$(kill -l $((code - 128))) ended it"
     else
       why="an ending of its own"
     fi ;;
esac
echo "the program ended with exit code $code: $why"
case $code in
  0|1) exit 0 ;;
  *) exit "$code" ;;
esac
