(name,Gantry Square)

M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1

;check if U and V are available
#<cnt> = 0
o<free> while [#<cnt> LE 8]
  o<chk> if [[#<_motoroutputorder_axis|#<cnt>> EQ 6] OR [#<_motoroutputorder_axis|#<cnt>> EQ 7]]
    (msg,Can not perform script if U or V axis is assigned to output)
    M2
  o<chk> endif
  #<cnt> = [#<cnt> + 1]
o<free> endwhile

;check axis
o<chk> if [#<_gantrysquare_axis> LT 0]
  (msg,Square axis is not set)
  M2
o<chk> endif

;check direction and limit switches
#<pinu> = 0
#<pinv> = 0
o<dir> if [#<_gantrysquare_dir> EQ 1]
  o<chk> if [#<_limitpin_up> LE 0]
    (msg,Limit pin U+ is not set)
    M2
  o<chk> endif
  o<chk> if [#<_limitpin_vp> LE 0]
    (msg,Limit pin V+ is not set)
    M2
  o<chk> endif
  #<pinu> = #<_limitpin_up>
  #<pinv> = #<_limitpin_vp>
o<dir> elseif [#<_gantrysquare_dir> EQ -1]
  o<chk> if [#<_limitpin_un> LE 0]
    (msg,Limit pin U- is not set)
    M2
  o<chk> endif
  o<chk> if [#<_limitpin_vn> LE 0]
    (msg,Limit pin V- is not set)
    M2
  o<chk> endif
  #<pinu> = #<_limitpin_un>
  #<pinv> = #<_limitpin_vn>
o<dir> else
  (msg,Square direction is not set)
  M2
o<dir> endif

;configure U and V axis
#<uv> = 0
#<cnt> = 0
o<cfg> while [#<cnt> LE 8]
  o<own> if [#<_motoroutputorder_axis|#<cnt>> EQ #<_gantrysquare_axis>]
    o<set> if [#<uv> LT 2]
      #<_motoroutputorder_axis|#<cnt>> = [#<uv> + 6]
    o<set> endif
    #<uv> = [#<uv> + 1]
  o<own> endif
  #<cnt> = [#<cnt> + 1]
o<cfg> endwhile

;check U and V axis
o<two> if [#<uv> GT 2]
  (msg,More that two axes not allowed)
o<two> elseif [#<uv> LT 2]
  (msg,Less that two axes not allowed)
o<two> else
  G09
  M11P0
  G38.1 U#<_gantrysquare_dir> V#<_gantrysquare_dir> F#<_gantrysquare_speed>
  G04 P0.25
  G09
  #<ok> = 0
  o<sw> if [#<_hw_limit_num|#<pinu>> AND #<_hw_limit_num|#<pinv>>]
    (print,Gantry is square)
    #<ok> = 1
  o<sw> elseif [#<_hw_limit_num|#<pinu>>]
    #<tmp> = #<_hw_motor_v>
    G38.1 V#<_gantrysquare_dir>
    G09
    #<tmp> = ABS[#<_hw_motor_v> - #<tmp>]
    (print,Gantry is square, V axis difference was #<tmp>)
    #<ok> = 1
  o<sw> elseif [#<_hw_limit_num|#<pinv>>]
    #<tmp> = #<_hw_motor_u>
    G38.1 U#<_gantrysquare_dir>
    G09
    #<tmp> = ABS[#<_hw_motor_u> - #<tmp>]
    (print,Gantry is square, U axis difference was #<tmp>)
    #<ok> = 1
  o<sw> else
    (msg,Something is wrong! Gantry is not squared)
  o<sw> endif
  ;move to compensate
  o<comp> if [#<ok>]
    G91 G00 U[-#<_gantrysquare_dir> * #<_gantrysquare_move_u>] V[-#<_gantrysquare_dir> * #<_gantrysquare_move_v>]
    G90
  o<comp> endif
  M11P1
o<two> endif

;restore settings back
#<cnt> = 0
o<back> while [#<cnt> LE 8]
  o<own> if [[#<_motoroutputorder_axis|#<cnt>> EQ 6] OR [#<_motoroutputorder_axis|#<cnt>> EQ 7]]
    #<_motoroutputorder_axis|#<cnt>> = #<_gantrysquare_axis>
  o<own> endif
  #<cnt> = [#<cnt> + 1]
o<back> endwhile
G09

M2
