O<Corvantix> if [ACTIVE[] AND [#<_tc_toolmeasure> NE 0] AND [#<_probe_pin_1> EQ 0] AND [#<_probe_pin_2> EQ 0]]
  (msg,Sensor is not configured)
  M2
O<Corvantix> endif
M73
G17 G90 G91.1 G90.2 G08 G15 G94
M50P0
M55P0
M56P0
M57P0
M10P1
M11P1
o<tc> if [[ACTIVE[] EQ 0] OR [#<_tc_enable> EQ 0]]
  M6
o<tc> else
  (print,Toolchange)
  #<wstartx> = #<_x>
  #<wstarty> = #<_y>
  #<wstartz> = #<_z>
  #<spindle> = #<_spindle>
  #<measured> = 0
  #<restored> = 0
  o<spn> if [[#<_tc_spindlecheck> NE 0] AND [#<spindle> NE 5]]
    (print,  Spindle is ON)
    M5
  o<spn> endif
  o<same> if [[#<_tc_skipsame> NE 0] AND [#<_current_tool> EQ #<_selected_tool>]]
    (print,  Skip same tool)
  o<same> else
    o<safe> if [#<_tc_safeheight_en> NE 0]
      (print,  Move to safe height)
      G53 G00 Z#<_tc_safeheight>
    o<safe> endif
    o<pos> if [#<_tc_pos_en> NE 0]
      (print,  Move to position)
      o<possafe> if [#<_tc_safeheight_en> NE 0]
        G53 G00 X#<_tc_pos_x> Y#<_tc_pos_y>
        G53 G00 Z#<_tc_pos_z>
      o<possafe> else
        G53 G00 X#<_tc_pos_x> Y#<_tc_pos_y> Z#<_tc_pos_z>
      o<possafe> endif
    o<pos> endif
    G09
    o<act> if [AND[#<_tc_action>, 1] NE 0]
      o<name> if [#<_toolchangename> NE 0]
        (msg,Change tool to\  $<_toolchangename>)
      o<name> else
        (msg,Change tool:\  #<_current_tool,0>: $<_current_tool>\to\  #<_selected_tool,0>: $<_selected_tool>)
      o<name> endif
    o<act> else
      o<name> if [#<_toolchangename> NE 0]
        (print,  Change tool to $<_toolchangename>)
      o<name> else
        (print,  Change tool #<_current_tool,0> to #<_selected_tool,0>)
      o<name> endif
    o<act> endif
    o<act> if [AND[#<_tc_action>, 2] NE 0]
      M0
    o<act> endif
    G09
    o<atc> if [#<_tc_atc_en> NE 0]
      (print,  ATC enabled)
      o<unload> if [#<_current_tool> GT 0]
        (print,  Unload tool #<_current_tool,0>)
        o<chk> if [#<_tool_exists|#<_current_tool>> EQ 0]
          (msg,Current tool #<_current_tool,0> does not exist in tool table)
          M2
        o<chk> endif
        o<unpos> if [#<_tool_skipchange_num|#<_current_tool>> EQ 0]
          #<unposx> = #<_tool_tc_x_num|#<_current_tool>>
          #<unposy> = #<_tool_tc_y_num|#<_current_tool>>
          #<unposz> = #<_tool_tc_z_num|#<_current_tool>>
          #<unposx_in1> = [#<unposx> - #<_tc_unload_in1_x>]
          #<unposy_in1> = [#<unposy> - #<_tc_unload_in1_y>]
          #<unposz_in1> = [#<unposz> - #<_tc_unload_in1_z>]
          #<unposx_in2> = [#<unposx_in1> - #<_tc_unload_in2_x>]
          #<unposy_in2> = [#<unposy_in1> - #<_tc_unload_in2_y>]
          #<unposz_in2> = [#<unposz_in1> - #<_tc_unload_in2_z>]
          (print,  Unload in2 position X#<unposx_in2> Y#<unposy_in2> Z#<unposz_in2>)
          (print,  Unload in1 position X#<unposx_in1> Y#<unposy_in1> Z#<unposz_in1>)
          (print,  Unload position X#<unposx> Y#<unposy> Z#<unposz>)
          o<unsafe> if [#<_tc_safeheight_en> NE 0]
            G53 G00 X#<unposx_in2> Y#<unposy_in2>
            G53 G00 Z#<unposz_in2>
          o<unsafe> else
            G53 G00 X#<unposx_in2> Y#<unposy_in2> Z#<unposz_in2>
          o<unsafe> endif
          G53 G01 X#<unposx_in1> Y#<unposy_in1> Z#<unposz_in1> F#<_tc_atc_speed2>
          G53 G01 X#<unposx> Y#<unposy> Z#<unposz> F#<_tc_atc_speed>
          o<unpin> if [[#<_tc_unload_pin1> GT 0] AND [#<_tc_unload_pin1set1> GT 0]]
            M62 P#<_tc_unload_pin1> Q[#<_tc_unload_pin1set1>-1]
          o<unpin> endif
          o<unpin> if [#<_tc_unload_pin1delay1> GT 0]
            G04 P#<_tc_unload_pin1delay1>
          o<unpin> endif
          o<unpin> if [[#<_tc_unload_pin1> GT 0] AND [#<_tc_unload_pin1set2> GT 0]]
            M62 P#<_tc_unload_pin1> Q[#<_tc_unload_pin1set2>-1]
          o<unpin> endif
          o<unpin> if [#<_tc_unload_pin1delay2> GT 0]
            G04 P#<_tc_unload_pin1delay2>
          o<unpin> endif
          o<unpin> if [[#<_tc_unload_pin2> GT 0] AND [#<_tc_unload_pin2set1> GT 0]]
            M62 P#<_tc_unload_pin2> Q[#<_tc_unload_pin2set1>-1]
          o<unpin> endif
          o<unpin> if [#<_tc_unload_pin2delay1> GT 0]
            G04 P#<_tc_unload_pin2delay1>
          o<unpin> endif
          o<unpin> if [[#<_tc_unload_pin2> GT 0] AND [#<_tc_unload_pin2set2> GT 0]]
            M62 P#<_tc_unload_pin2> Q[#<_tc_unload_pin2set2>-1]
          o<unpin> endif
          o<unpin> if [#<_tc_unload_pin2delay2> GT 0]
            G04 P#<_tc_unload_pin2delay2>
          o<unpin> endif
          #<unposx_out1> = [#<unposx> + #<_tc_unload_out1_x>]
          #<unposy_out1> = [#<unposy> + #<_tc_unload_out1_y>]
          #<unposz_out1> = [#<unposz> + #<_tc_unload_out1_z>]
          #<unposx_out2> = [#<unposx_out1> + #<_tc_unload_out2_x>]
          #<unposy_out2> = [#<unposy_out1> + #<_tc_unload_out2_y>]
          #<unposz_out2> = [#<unposz_out1> + #<_tc_unload_out2_z>]
          (print,  Unload out1 position X#<unposx_out1> Y#<unposy_out1> Z#<unposz_out1>)
          (print,  Unload out2 position X#<unposx_out2> Y#<unposy_out2> Z#<unposz_out2>)
          G53 G01 X#<unposx_out1> Y#<unposy_out1> Z#<unposz_out1> F#<_tc_atc_speed>
          G53 G01 X#<unposx_out2> Y#<unposy_out2> Z#<unposz_out2> F#<_tc_atc_speed2>
          o<unsafe> if [#<_tc_safeheight_en> NE 0]
            G53 G00 Z#<_tc_safeheight>
          o<unsafe> endif
        o<unpos> endif
      o<unload> endif
      o<load> if [#<_selected_tool> GT 0]
        (print,  Load tool #<_selected_tool,0>)
        o<chk> if [#<_tool_exists|#<_selected_tool>> EQ 0]
          (msg,Selected tool #<_selected_tool,0> does not exist in tool table)
          M2
        o<chk> endif
        o<ldpos> if [#<_tool_skipchange_num|#<_selected_tool>> EQ 0]
          #<ldposx> = #<_tool_tc_x_num|#<_selected_tool>>
          #<ldposy> = #<_tool_tc_y_num|#<_selected_tool>>
          #<ldposz> = #<_tool_tc_z_num|#<_selected_tool>>
          #<ldposx_in1> = [#<ldposx> - #<_tc_load_in1_x>]
          #<ldposy_in1> = [#<ldposy> - #<_tc_load_in1_y>]
          #<ldposz_in1> = [#<ldposz> - #<_tc_load_in1_z>]
          #<ldposx_in2> = [#<ldposx_in1> - #<_tc_load_in2_x>]
          #<ldposy_in2> = [#<ldposy_in1> - #<_tc_load_in2_y>]
          #<ldposz_in2> = [#<ldposz_in1> - #<_tc_load_in2_z>]
          (print,  Load in2 position X#<ldposx_in2> Y#<ldposy_in2> Z#<ldposz_in2>)
          (print,  Load in1 position X#<ldposx_in1> Y#<ldposy_in1> Z#<ldposz_in1>)
          (print,  Load position X#<ldposx> Y#<ldposy> Z#<ldposz>)
          o<ldsafe> if [#<_tc_safeheight_en> NE 0]
            G53 G00 X#<ldposx_in2> Y#<ldposy_in2>
            G53 G00 Z#<ldposz_in2>
          o<ldsafe> else
            G53 G00 X#<ldposx_in2> Y#<ldposy_in2> Z#<ldposz_in2>
          o<ldsafe> endif
          G53 G01 X#<ldposx_in1> Y#<ldposy_in1> Z#<ldposz_in1> F#<_tc_atc_speed2>
          G53 G01 X#<ldposx> Y#<ldposy> Z#<ldposz> F#<_tc_atc_speed>
          o<ldpin> if [[#<_tc_load_pin1> GT 0] AND [#<_tc_load_pin1set1> GT 0]]
            M62 P#<_tc_load_pin1> Q[#<_tc_load_pin1set1>-1]
          o<ldpin> endif
          o<ldpin> if [#<_tc_load_pin1delay1> GT 0]
            G04 P#<_tc_load_pin1delay1>
          o<ldpin> endif
          o<ldpin> if [[#<_tc_load_pin1> GT 0] AND [#<_tc_load_pin1set2> GT 0]]
            M62 P#<_tc_load_pin1> Q[#<_tc_load_pin1set2>-1]
          o<ldpin> endif
          o<ldpin> if [#<_tc_load_pin1delay2> GT 0]
            G04 P#<_tc_load_pin1delay2>
          o<ldpin> endif
          o<ldpin> if [[#<_tc_load_pin2> GT 0] AND [#<_tc_load_pin2set1> GT 0]]
            M62 P#<_tc_load_pin2> Q[#<_tc_load_pin2set1>-1]
          o<ldpin> endif
          o<ldpin> if [#<_tc_load_pin2delay1> GT 0]
            G04 P#<_tc_load_pin2delay1>
          o<ldpin> endif
          o<ldpin> if [[#<_tc_load_pin2> GT 0] AND [#<_tc_load_pin2set2> GT 0]]
            M62 P#<_tc_load_pin2> Q[#<_tc_load_pin2set2>-1]
          o<ldpin> endif
          o<ldpin> if [#<_tc_load_pin2delay2> GT 0]
            G04 P#<_tc_load_pin2delay2>
          o<ldpin> endif
          #<ldposx_out1> = [#<ldposx> + #<_tc_load_out1_x>]
          #<ldposy_out1> = [#<ldposy> + #<_tc_load_out1_y>]
          #<ldposz_out1> = [#<ldposz> + #<_tc_load_out1_z>]
          #<ldposx_out2> = [#<ldposx_out1> + #<_tc_load_out2_x>]
          #<ldposy_out2> = [#<ldposy_out1> + #<_tc_load_out2_y>]
          #<ldposz_out2> = [#<ldposz_out1> + #<_tc_load_out2_z>]
          (print,  Load out1 position X#<ldposx_out1> Y#<ldposy_out1> Z#<ldposz_out1>)
          (print,  Load out2 position X#<ldposx_out2> Y#<ldposy_out2> Z#<ldposz_out2>)
          G53 G01 X#<ldposx_out1> Y#<ldposy_out1> Z#<ldposz_out1> F#<_tc_atc_speed>
          G53 G01 X#<ldposx_out2> Y#<ldposy_out2> Z#<ldposz_out2> F#<_tc_atc_speed2>
          o<ldsafe> if [#<_tc_safeheight_en> NE 0]
            G53 G00 Z#<_tc_safeheight>
          o<ldsafe> endif
        o<ldpos> endif
      o<load> endif
      M6
    o<atc> else
      M6
    o<atc> endif
    o<meas> if [[#<_tc_toolmeasure> GT 0] AND [#<_tool_skipmeasure_num|#<_current_tool>> EQ 0]]
      G09
      (print,  Measure tool)
      #<sox> = [DEF[#<_tool_so_x_num|#<_current_tool>>,0]]
      #<soy> = [DEF[#<_tool_so_y_num|#<_current_tool>>,0]]
      #<soz> = [DEF[#<_tool_so_z_num|#<_current_tool>>,0]]
      G53 G00 Z#<_tooloff_safeheight>
      G53 G00 X[#<_tooloff_sensorx> - #<sox>] Y[#<_tooloff_sensory> - #<soy>]
      G53 G00 Z#<_tooloff_rapidheight>
      M11P0
      G53 G38.2 Z-100000 F#<_tooloff_speed>
      G91 G53 G01 Z#<_tooloff_swdist>
      o<low> if [#<_tooloff_speed_low> GT 0]
        G90 G53 G38.2 Z-100000 F#<_tooloff_speed_low>
        G91 G53 G01 Z#<_tooloff_swdist> F#<_tooloff_speed>
      o<low> endif
      M11P1 G90
      G53 G00 Z#<_tooloff_safeheight>
      o<chk> if [ACTIVE[] AND NOTEXISTS[#<_probe_z>]]
        (msg,Measuring failed)
        M2
      o<chk> endif
      #<off> = [#<_probe_z> - #<_tooloff_sensorz> - #<soz>]
      #<measured> = 1
      o<set> if [#<_tc_toolmeasure> EQ 2]
        (print,  Set tooltable Z#<off>)
        G10 L1 P#<_current_tool> Z#<off>
      o<set> elseif [#<_tc_toolmeasure> EQ 1]
        M72
        M71
        #<restored> = 1
        (print,  Set tool offset Z#<off>)
        G43.1 Z#<off>
      o<set> endif
    o<meas> endif
  o<same> endif
  o<off> if [#<_tc_tooloff_en> NE 0]
    o<rst> if [#<restored> EQ 0]
      M72
      M71
    o<rst> endif
    (print,  Enable tool offset)
    o<offen> if [[#<_tc_tooloff_en> EQ 2] AND [#<restored> EQ 0]]
      G43
    o<offen> else
      G43.1
    o<offen> endif
  o<off> endif
  o<ret> if [#<_tc_autoreturn> NE 0]
    G00 X#<wstartx> Y#<wstarty>
    G00 Z#<wstartz>
  o<ret> endif
  o<spn> if [#<_tc_spindlecheck> NE 0]
    o<dir> if [#<spindle> EQ 3]
      (print,  Turn spindle CW)
      M3
    o<dir> elseif [#<spindle> EQ 4]
      (print,  Turn spindle CCW)
      M4
    o<dir> endif
  o<spn> endif
o<tc> endif
