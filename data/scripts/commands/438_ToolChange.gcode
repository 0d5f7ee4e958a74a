T#<_toolnumber> M6
