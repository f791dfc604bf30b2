Sub A(Optional p = "x):")
  Select Case p
    Case 1
      y = 1 _
        + 2
End Sub
